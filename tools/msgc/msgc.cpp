#include "tools/msgc/msgc.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/charset.h"
#include "foundation/file.h"
#include "foundation/helpfile.h"

namespace {

// Longest directive line looked at; a longer one is refused.
constexpr size_t MAX_DIRECTIVE = 8192;

// Reads a source file line by line in bounded pieces.
class SourceReader {
public:
    MsgcSource& source;
    int depth;

    SourceReader(MsgcSource& s, int d) : source(s), depth(d) {}
    bool read(const char* path);

private:
    bool addText(const char* data, size_t n, const char* path, int lineNo) {
        MsgcMessage& m = source.messages.back();
        m.text.append(data, n);
        if (m.text.size() <= MSG_MAX_TEXT)
            return true;
        return fail(path, lineNo,
                    "message " + std::to_string(m.number) + " is longer than " +
                        std::to_string(MSG_MAX_TEXT) + " bytes");
    }
    bool directive(const std::string& line, const char* path, int lineNo, bool& open);
    bool fail(const char* path, int lineNo, const std::string& what) {
        source.error = std::string(path) + ":" + std::to_string(lineNo) + ": " + what + "\n";
        return false;
    }
};

bool SourceReader::read(const char* path) {
    long long size = 0;
    int fd = File::openRegular(path, MSGC_MAX_SOURCE, size);
    std::string text;
    if (fd < 0 || File::readOpened(fd, size, MSGC_MAX_SOURCE, text) != 0) {
        if (fd < 0 && (errno == EISDIR || errno == EINVAL))
            source.error = "Input file '" + std::string(path) + "' is not a regular file.\n";
        else if (errno == EFBIG)  // (or grown past it while read)
            source.error = "Input file '" + std::string(path) + "' is larger than " +
                           std::to_string(MSGC_MAX_SOURCE) + " bytes.\n";
        else
            source.error = std::string(fd < 0 ? "Could not open" : "Could not read") +
                           " input file '" + path + "'.\n";
        return false;
    }
    // A source saved as UTF-8 is compiled as the ISO 8859-1 texts it
    // holds, one byte per character, as the programs show them.
    int badLine = 0;
    uint32_t badChar = 0;
    if (charsetSourceToLatin1(text, &badLine, &badChar) == CS_OUTSIDE) {
        return fail(
            path, badLine,
            "the character " + charsetCodePointName(badChar) + " is not an ISO 8859-1 character");
    }
    bool ok = true;
    bool open = false;  // a message is open: the last of source.messages
    int lineNo = 0;
    bool atLineStart = true;
    char kind = 0;  // of the current line: '#' comment, '.' directive, 't' text
    std::string directiveLine;
    const char* buf = text.data();
    size_t n = text.size();
    size_t i = 0;
    while (ok && i < n) {
        if (atLineStart) {
            lineNo++;
            kind = buf[i] == '#' ? '#' : buf[i] == '.' ? '.' : 't';
            directiveLine.clear();
            atLineStart = false;
        }
        const char* nl = static_cast<const char*>(memchr(buf + i, '\n', n - i));
        size_t end = nl != nullptr ? static_cast<size_t>(nl - buf) + 1 : n;
        if (kind == '.') {
            if (directiveLine.size() + (end - i) > MAX_DIRECTIVE)
                ok = fail(path, lineNo, "directive line too long");
            else
                directiveLine.append(buf + i, end - i);
        } else if (kind == 't' && open) {
            ok = addText(buf + i, end - i, path, lineNo);
        }
        i = end;
        if (ok && nl != nullptr) {
            atLineStart = true;
            if (kind == '.')
                ok = directive(directiveLine, path, lineNo, open);
        }
    }
    if (ok && !atLineStart) {
        // The last line has no newline: it ends like every other line, so
        // that its text read back with -r compiles into the same bytes.
        if (kind == '.') {
            ok = directive(directiveLine, path, lineNo, open);
        } else if (kind == 't' && open) {
            ok = addText("\n", 1, path, lineNo);
        }
    }
    return ok;
}

bool SourceReader::directive(const std::string& line, const char* path, int lineNo, bool& open) {
    open = false;
    const char* body = line.c_str() + 1;
    if (strncmp(body, "include", 7) == 0 &&
        (body[7] == ' ' || body[7] == '\t' || body[7] == '\n' || body[7] == '\0')) {
        const char* p = body + 7;
        while (*p == ' ' || *p == '\t')
            p++;
        size_t n = strcspn(p, " \t\n");
        std::string name(p, n);
        if (depth + 1 > MSGC_MAX_INCLUDE_DEPTH)
            return fail(path, lineNo,
                        "includes nested deeper than " + std::to_string(MSGC_MAX_INCLUDE_DEPTH));
        SourceReader inner(source, depth + 1);
        return inner.read(name.c_str());
    }
    errno = 0;
    char* end;
    long number = strtol(body, &end, 10);
    if (end == body || number == 0)
        return true;
    if (errno == ERANGE || number < INT16_MIN || number > INT16_MAX)
        return fail(path, lineNo,
                    "message number " + std::string(body, static_cast<size_t>(end - body)) +
                        " is outside -32768..32767");
    if (source.messages.size() >= MSG_MAX_ENTRIES)
        return fail(path, lineNo, "more than " + std::to_string(MSG_MAX_ENTRIES) + " messages");
    source.messages.push_back({static_cast<int16_t>(number), std::string()});
    open = true;
    return true;
}

void putBE(std::string& out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; i--)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

bool msgcRead(const char* path, MsgcSource& source) {
    SourceReader reader(source, 0);
    return reader.read(path);
}

std::string msgcCompile(const MsgcSource& source, std::string& warnings) {
    size_t count = source.messages.size();
    std::vector<MsgIndexEntry> index;
    index.reserve(count);
    uint32_t offset = MSG_HEADER_SIZE + MSG_ENTRY_SIZE * static_cast<uint32_t>(count);
    for (const MsgcMessage& m : source.messages) {
        index.push_back({m.number, static_cast<uint16_t>(m.text.size()), offset});
        offset += static_cast<uint32_t>(m.text.size()) + 1;
    }
    std::stable_sort(index.begin(), index.end(),
                     [](const MsgIndexEntry& a, const MsgIndexEntry& b) { return a.key < b.key; });
    int previous = 0;
    for (const MsgIndexEntry& e : index) {
        if (e.key == previous)
            warnings += "Duplicate message number : " + std::to_string(e.key) + "\n";
        previous = e.key;
    }
    std::string out;
    out.reserve(offset);
    putBE(out, 0, 2);
    putBE(out, static_cast<uint32_t>(count), 2);
    for (const MsgIndexEntry& e : index) {
        putBE(out, static_cast<uint16_t>(e.key), 2);
        putBE(out, e.length, 2);
        putBE(out, e.offset, 4);
    }
    for (const MsgcMessage& m : source.messages) {
        out += m.text;
        out += '\0';
    }
    return out;
}

int msgcDecompile(const char* path, FILE* out, std::string& error) {
    HelpFile hf;
    if (hf.hfOpen(path) != 0) {
        // A file that opens but does not read as one (short header or
        // index, texts outside the file) is damaged, not missing.
        long long size = 0;
        int fd = File::openRegular(path, UINT32_MAX, size);
        if (fd < 0) {
            error = "Input file could not be opened.\n";
        } else {
            close(fd);
            error = std::string("Input file '") + path + "' is not a compiled message file.\n";
        }
        return -1;
    }
    // In the order of the texts, which is the order of the source, and each
    // entry with its own text: the output compiles back into an equal file,
    // duplicate numbers included.
    std::vector<int> order(hf.hfCount);
    for (int i = 0; i < hf.hfCount; i++)
        order[static_cast<size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return hf.hfIndex[a].offset < hf.hfIndex[b].offset; });
    for (int i : order) {
        if (hf.hfReadAt(i) != 0) {
            error = "Input file could not be read.\n";
            return -1;
        }
        fprintf(out, ".%d\n", hf.hfIndex[i].key);
        // The text as it stands, NUL bytes included.
        size_t n = hf.hfIndex[i].length;
        fwrite(hf.hfText, 1, n, out);
        // A text without a final newline would swallow the next directive.
        if (n > 0 && hf.hfText[n - 1] != '\n')
            fputc('\n', out);
    }
    if (fflush(out) != 0 || ferror(out) != 0) {
        error = "Output could not be written.\n";
        return -1;
    }
    return 0;
}

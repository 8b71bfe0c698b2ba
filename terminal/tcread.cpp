#include "terminal/tcread.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/file.h"
#include "terminal/tcconvert.h"
#include "terminal/tcescape.h"

namespace {

char entryBuf[TC_BUFSIZE];
size_t entryLen = 0;
bool loaded = false;

// A logical entry of the file longer than this cannot fit the buffer
// anyway; the reader stops collecting it (and never matches it).
constexpr size_t entryReadMax = 64 * 1024;

// End of the field that starts at p: the next ":" not escaped by a
// backslash, or the end of the text.
const char* fieldEnd(const char* p, const char* end) {
    while (p < end && *p != ':') {
        if (*p == '\\' && p + 1 < end)
            p++;
        p++;
    }
    return p;
}

// The first capability field named id in the loaded text: a pointer just
// behind the two name characters, or null.
const char* findCap(const char* id) {
    if (!loaded || !id || !id[0] || !id[1])
        return nullptr;
    const char* end = entryBuf + entryLen;
    const char* p = fieldEnd(entryBuf, end);  // skip the names
    while (p < end) {
        p++;  // the ":"
        const char* f = fieldEnd(p, end);
        if (f - p >= 2 && p[0] == id[0] && p[1] == id[1])
            return p + 2;
        p = f;
    }
    return nullptr;
}

// The "tc" value of the entry text [from, to), or empty.
std::string chainName(const char* from, const char* to) {
    const char* p = fieldEnd(from, to);
    while (p < to) {
        p++;
        const char* f = fieldEnd(p, to);
        if (f - p >= 3 && p[0] == 't' && p[1] == 'c' && p[2] == '=')
            return std::string(p + 3, f);
        p = f;
    }
    return std::string();
}

// True when name is one of the entry's names (the "|"-separated fields
// before the first ":"); capabilities are never taken for names.
bool hasName(const std::string& entry, const char* name) {
    size_t names = entry.find(':');
    if (names == std::string::npos)
        names = entry.size();
    size_t len = std::strlen(name);
    size_t start = 0;
    while (start <= names) {
        size_t bar = entry.find('|', start);
        if (bar == std::string::npos || bar > names)
            bar = names;
        if (bar - start == len && entry.compare(start, len, name) == 0)
            return true;
        start = bar + 1;
    }
    return false;
}

// An open termcap file: a regular file of at most TC_FILE_MAX bytes,
// read no further than that even when it grows meanwhile.
struct TermcapFile {
    FILE* f = nullptr;
    std::string path;
    off_t size = 0;
    size_t consumed = 0;  // bytes read since the last rewind

    TermcapFile() = default;
    TermcapFile(const TermcapFile&) = delete;
    TermcapFile& operator=(const TermcapFile&) = delete;
    ~TermcapFile() {
        if (f)
            std::fclose(f);
    }

    // False for a file that cannot be opened, is not a regular file (a
    // device, a FIFO, a directory) or is larger than the bound
    // (File::openRegular).
    bool open(const char* name) {
        long long bytes = 0;
        int fd = File::openRegular(name, TC_FILE_MAX, bytes);
        if (fd < 0)
            return false;
        if (!(f = fdopen(fd, "r"))) {
            ::close(fd);
            return false;
        }
        path = name;
        size = static_cast<off_t>(bytes);
        return true;
    }
    void seek(long offset) {
        std::fseek(f, offset, SEEK_SET);
        consumed = static_cast<size_t>(offset);
    }
    // One piece of a line, as fgets; null at the end or past the bound.
    char* gets(char* buf, int size) {
        if (consumed > static_cast<size_t>(TC_FILE_MAX) || !std::fgets(buf, size, f))
            return nullptr;
        consumed += std::strlen(buf);
        return buf;
    }
};

// Reads the next logical entry of the file: continuation lines (ending in
// a backslash) are joined without the backslash, the newline and the
// leading blanks of the next line. False at the end of the file.
bool readEntry(TermcapFile& file, std::string& entry) {
    entry.clear();
    bool any = false;
    bool tooLong = false;
    char chunk[512];
    std::string line;
    for (;;) {
        line.clear();
        bool got = false;
        while (file.gets(chunk, sizeof chunk)) {
            got = true;
            if (line.size() < entryReadMax)
                line += chunk;
            size_t n = std::strlen(chunk);
            if (n > 0 && chunk[n - 1] == '\n')
                break;
        }
        if (!got)
            return any;
        any = true;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        bool more = !line.empty() && line.back() == '\\';
        if (more)
            line.pop_back();
        size_t lead = entry.empty() ? 0 : line.find_first_not_of(" \t");
        if (lead == std::string::npos)
            lead = line.size();
        if (entry.size() + line.size() - lead > entryReadMax)
            tooLong = true;
        else
            entry.append(line, lead, std::string::npos);
        if (!more) {
            if (tooLong)
                entry.clear();
            return true;
        }
    }
}

// The index beside a termcap file (its name and ".idx", written by the
// generator of the shipped file): a head record "termcap-index <size of
// the termcap file>", then records of the names of the file's entries
// sorted by their bytes, each the name padded with blanks to
// indexNameField bytes, the byte offset of the entry, blanks and a newline.
constexpr size_t indexRecord = 80;
constexpr size_t indexNameField = 64;

constexpr long INDEX_NONE = -1;
constexpr long INDEX_ABSENT = -2;

// The offset of the entry of name by the file's index; INDEX_NONE when
// there is no index that fits the file or the name is too long for it,
// INDEX_ABSENT when the index has no such name.
long indexLookup(const TermcapFile& file, const char* name) {
    size_t len = std::strlen(name);
    if (len == 0 || len >= indexNameField)
        return INDEX_NONE;
    long long indexSize = 0;
    int fd = File::openRegular((file.path + ".idx").c_str(), LLONG_MAX, indexSize);
    if (fd < 0)
        return INDEX_NONE;
    long result = INDEX_NONE;
    char rec[indexRecord + 1];
    auto record = [&](off_t k) {
        if (pread(fd, rec, indexRecord, k * static_cast<off_t>(indexRecord)) !=
            static_cast<ssize_t>(indexRecord))
            return false;
        rec[indexRecord] = '\0';
        return rec[indexRecord - 1] == '\n';
    };
    char want[48];
    std::snprintf(want, sizeof want, "termcap-index %lld", static_cast<long long>(file.size));
    if (indexSize >= static_cast<long long>(indexRecord) &&
        indexSize % static_cast<long long>(indexRecord) == 0 && record(0) &&
        std::strncmp(rec, want, std::strlen(want)) == 0 && rec[std::strlen(want)] == ' ') {
        result = INDEX_ABSENT;
        off_t lo = 1, hi = static_cast<off_t>(indexSize / static_cast<long long>(indexRecord)) - 1;
        while (lo <= hi) {
            off_t mid = lo + (hi - lo) / 2;
            if (!record(mid)) {
                result = INDEX_NONE;
                break;
            }
            size_t n = indexNameField;
            while (n > 0 && rec[n - 1] == ' ')
                n--;
            int cmp = std::memcmp(rec, name, std::min(n, len));
            if (cmp == 0)
                cmp = n < len ? -1 : n > len ? 1 : 0;
            if (cmp == 0) {
                char* end = nullptr;
                long offset = std::strtol(rec + indexNameField, &end, 10);
                result = end != rec + indexNameField && offset >= 0 && offset < file.size
                             ? offset
                             : INDEX_NONE;
                break;
            }
            if (cmp < 0)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
    }
    ::close(fd);
    return result;
}

// Searches the file for the entry of name: through the index when it has
// one that fits (an entry at the offset not holding the name means a stale
// index: the file is searched), else from the start of the file.
bool findEntry(TermcapFile& file, const char* name, std::string& entry) {
    long offset = indexLookup(file, name);
    if (offset == INDEX_ABSENT)
        return false;
    if (offset >= 0) {
        file.seek(offset);
        if (readEntry(file, entry) && !entry.empty() && entry[0] != '#' && hasName(entry, name))
            return true;
    }
    file.seek(0);
    while (readEntry(file, entry)) {
        if (entry.empty() || entry[0] == '#')
            continue;
        if (hasName(entry, name))
            return true;
    }
    return false;
}

// Appends text to the buffer; what does not fit is cut at the last whole
// capability. False when not even the names fit.
bool append(const std::string& text) {
    size_t room = TC_BUFSIZE - 1 - entryLen;
    size_t n = text.size();
    if (n > room) {
        n = text.rfind(':', room);
        if (n == std::string::npos || n == 0)
            return false;
    }
    std::memcpy(entryBuf + entryLen, text.data(), n);
    entryLen += n;
    entryBuf[entryLen] = '\0';
    return true;
}

void clearEntry() {
    entryLen = 0;
    entryBuf[0] = '\0';
    loaded = false;
}

enum class Found { ENTRY, NO_ENTRY, NO_FILE };

Found fromFile(const char* path, const char* name) {
    TermcapFile file;
    if (!file.open(path))
        return Found::NO_FILE;
    std::string entry;
    std::string want = name;
    for (int hops = 0;; hops++) {
        if (hops > TC_MAXCHAIN || !findEntry(file, want.c_str(), entry)) {
            clearEntry();
            return Found::NO_ENTRY;
        }
        size_t start = entryLen;
        if (!append(entry)) {
            if (start == 0) {  // not even the names fit
                clearEntry();
                return Found::NO_ENTRY;
            }
            break;  // the buffer is full: keep what is there
        }
        want = chainName(entryBuf + start, entryBuf + entryLen);
        if (want.empty())
            break;
    }
    loaded = true;
    return Found::ENTRY;
}

// The entry made from the system's terminfo database.
int fromTerminfo(const char* name) {
    std::string entry = tcConvert(name);
    if (entry.empty() || !append(entry)) {
        clearEntry();
        return 0;
    }
    loaded = true;
    return 1;
}

}  // namespace

int tcGetent(const char* name) {
    clearEntry();
    const char* env = std::getenv("TERMCAP");
    if (env && *env && *env != '/') {
        std::string value = env;
        if (chainName(value.c_str(), value.c_str() + value.size()).empty()) {
            if (value.size() >= TC_BUFSIZE)
                return 0;
            std::memcpy(entryBuf, value.data(), value.size() + 1);
            entryLen = value.size();
            loaded = true;
            if (!findCap("cm")) {
                clearEntry();
                return 0;
            }
            return 1;
        }
        env = nullptr;  // an entry with "tc" is ignored
    }
    if (!name || !*name)
        return 0;
    if (env && *env == '/')
        return fromFile(env, name) == Found::ENTRY;
    // The install tree's file, else the system's; a type that the file
    // searched does not hold is made from the terminfo database.
    Found found = Found::NO_FILE;
    if (File::topDir)
        found = fromFile((std::string(File::topDir) + "/etc/termcap").c_str(), name);
    if (found == Found::NO_FILE)
        found = fromFile("/etc/termcap", name);
    return found == Found::ENTRY ? 1 : fromTerminfo(name);
}

const char* tcEntry() { return entryBuf; }

int tcGetnum(const char* id) {
    const char* p = findCap(id);
    if (!p || *p != '#')
        return -1;
    long long n = 0;
    bool digits = false;
    for (p++; std::isdigit(static_cast<unsigned char>(*p)); p++) {
        digits = true;
        if (n < INT_MAX)
            n = n * 10 + (*p - '0');
    }
    if (!digits)
        return -1;
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

int tcGetflag(const char* id) {
    const char* p = findCap(id);
    return p && (*p == ':' || *p == '\0') ? 1 : 0;
}

char* tcGetstr(const char* id) {
    const char* p = findCap(id);
    if (!p || (*p != '=' && *p != '~'))
        return nullptr;
    p++;
    const char* end = fieldEnd(p, entryBuf + entryLen);
    // The padding in front: digits, a decimal part, and "*" (per line).
    while (p < end && std::isdigit(static_cast<unsigned char>(*p)))
        p++;
    if (p < end && *p == '.')
        for (p++; p < end && std::isdigit(static_cast<unsigned char>(*p));)
            p++;
    if (p < end && *p == '*')
        p++;
    char* out = new char[end - p + 1];
    char* o = out;
    while (p < end) {
        if ((*p == '^' || *p == '\\') && p + 1 < end) {
            TcEscape e = tcDecodeEscape(p, end, TcDialect::termcap);
            *o++ = e.byte;
            p = e.next;
        } else {
            *o++ = *p++;  // also a "^" or "\" that ends the value
        }
    }
    *o = '\0';
    return out;
}

#include "runtime/channel.h"

#include <fcntl.h>
#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "foundation/iopipe.h"
#include "foundation/msg.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/progenv.h"
#include "runtime/signals.h"
#include "runtime/stack.h"
#include "runtime/status.h"

// The text of message -2007 names the limit.
static_assert(chaRecordMax == 16777216);

TovChannel* TovChannel::first = nullptr;

TovChannel::TovChannel(const char* n) : name(n), delimiter(defaultDelimiter) {}

TovChannel* TovChannel::getChannel(const char* n) {
    Ident id(n);
    for (TovChannel* c = first; c; c = c->next)
        if (c->name == id)
            return c;
    TovChannel* c = new TovChannel(n);
    c->next = first;
    first = c;
    return c;
}

// --- opening and closing ----------------------------------------------------------

void TovChannel::closeInput() {
    if (input && input != stdin)
        std::fclose(input);
    input = nullptr;
}

void TovChannel::closeOutput() {
    if (output && output != stdout)
        std::fclose(output);
    output = nullptr;
}

int TovChannel::chaOpenFile(const char* path, const char* mode) {
    char how = mode ? mode[0] : '\0';
    FILE* in = nullptr;
    FILE* out = nullptr;
    if (!path || !*path) {
        if (how != 'r' && how != 'a' && how != 'w' && how != 'u')
            return CHA_ERR_FILE_MODE;
        if (how == 'r' || how == 'u')
            in = stdin;
        if (how != 'r')
            out = stdout;
    } else {
        if (how != 'r' && how != 'a' && how != 'w')
            return CHA_ERR_FILE_MODE;
        FILE* f = std::fopen(path, mode);
        if (!f)
            return CHA_ERR_OPEN;
        // Programs started by RUN or by a pipe do not inherit the file.
        fcntl(fileno(f), F_SETFD, FD_CLOEXEC);
        (how == 'r' ? in : out) = f;
    }
    // A pipe is closed as a whole: its command is waited for, and the
    // stream left over is not taken for a file later.
    if (flags & flagPipe)
        chaClose();
    if (in) {
        closeInput();
        input = in;
        flags &= ~flagEof;
        record.longTail = false;
    }
    if (out) {
        closeOutput();
        output = out;
        outputUtf8Terminal = charsetToUtf8Terminal(out);
    }
    return 0;
}

int TovChannel::chaOpenPipe(const char* command, const char* mode) {
    char how = mode ? mode[0] : '\0';
    if (how != 'r' && how != 'w' && how != 'u')
        return CHA_ERR_PIPE_MODE;
    chaClose();
    // What the program wrote so far comes before the command's output.
    std::fflush(stdout);
    IOPipe* p = new IOPipe;
    p->setCommandLine(command ? command : "");
    p->setOptionStartInShell(1);
    p->setOptionStdInPipe(how != 'r');
    p->setOptionStdOutPipe(how != 'w');
    if (p->startChildProcess() != 0) {
        delete p;
        return CHA_ERR_PIPE;
    }
    child = p;
    pid = p->childPid;
    input = p->fromChild;
    output = p->toChild;
    outputUtf8Terminal = false;  // a pipe
    flags = flagPipe;
    record.longTail = false;
    return 0;
}

int TovChannel::chaClose() {
    if (flags & flagPipe) {
        // The command sees the end of its input first, then it is waited
        // for (so no zombie and no stale process id is left).
        if (child->toChild)
            std::fclose(child->toChild);
        if (child->fromChild)
            std::fclose(child->fromChild);
        child->toChild = nullptr;
        child->fromChild = nullptr;
        child->waitChildProcess();
        delete child;
        child = nullptr;
        pid = 0;
        input = nullptr;
        output = nullptr;
    } else {
        closeInput();
        closeOutput();
    }
    flags = 0;
    return 0;
}

// --- writing ---------------------------------------------------------------------------

// Appends text with a backslash before each newline, backslash and
// delimiter, then the delimiter (when not 0).
static void putEscaped(std::string& out, const char* text, char delimiter) {
    const char special[] = {'\n', '\\', delimiter, '\0'};
    const char* p = text;
    for (;;) {
        size_t n = std::strcspn(p, special);
        out.append(p, n);
        p += n;
        if (!*p)
            break;
        out += '\\';
        out += *p++;
    }
    if (delimiter)
        out += delimiter;
}

void my_fputs(const char* text, FILE* out, char delimiter) {
    std::string escaped;
    putEscaped(escaped, text, delimiter);
    charsetWrite(out, escaped.data(), escaped.size());
}

// A value's clipped text, a RECORD member by member.
static void putValue(std::string& out, const Field* value, char delimiter) {
    if (value->type && value->type->type == TY_RECORD) {
        StructIter members(value);
        for (Field* m = members.current(); m; m = members.next())
            putValue(out, m, delimiter);
        return;
    }
    putEscaped(out, value->tmpChar(0), delimiter);
}

// Writes the whole text and flushes it. A write broken by a signal is
// resumed where it stopped, after a signal that ends the program has been
// acted on; any other failure (a full disk, a command that has gone) is
// false.
static bool putRecord(FILE* out, bool utf8Terminal, const std::string& record) {
    std::string converted;
    const std::string& text =
        charsetTerminalText(utf8Terminal, record.data(), record.size(), converted) ? converted
                                                                                   : record;
    size_t done = 0;
    for (;;) {
        done += std::fwrite(text.data() + done, 1, text.size() - done, out);
        if (done == text.size() && std::fflush(out) == 0)
            return true;
        if (!std::ferror(out) || errno != EINTR)
            return false;
        sigPoll();
        std::clearerr(out);
    }
}

int TovChannel::chaWriteL(ArgList& values) {
    if (!output)
        return CHA_ERR_NO_OUTPUT;
    static std::string text;  // kept for its buffer
    text.clear();
    for (; *values; ++values)
        putValue(text, *values, delimiter);
    text += '\n';
    if (!putRecord(output, outputUtf8Terminal, text)) {
        std::clearerr(output);
        return CHA_ERR_WRITE;
    }
    return 0;
}

// --- reading --------------------------------------------------------------------------

// The next byte; a read broken by a signal is resumed, after a signal that
// ends the program has been acted on.
static inline int getByte(FILE* in) {
    for (;;) {
        int c = getc_unlocked(in);
        if (c != EOF || !std::ferror(in) || errno != EINTR)
            return c;
        sigPoll();
        std::clearerr(in);
    }
}

// Skips the rest of a record that was too long, at most max bytes: 1 when
// its end was reached, 0 at the end of the input, CHA_ERR_TOO_LONG when
// more is left.
static int skipLongTail(FILE* in, size_t max) {
    for (size_t n = 0;; n++) {
        if (n > max)
            return CHA_ERR_TOO_LONG;
        int c = getByte(in);
        if (c == '\\' && (c = getByte(in)) != EOF) {
            n++;
            continue;  // an escaped newline continues the record
        }
        if (c == EOF)
            return 0;
        if (c == '\n')
            return 1;
    }
}

// Appends one byte to the record's text, growing it as needed.
static inline void putByte(ChaRecord& rec, char c) {
    if (rec.length == rec.text.size())
        rec.text.resize(rec.text.size() < 256 ? 256 : 2 * rec.text.size());
    rec.text[rec.length++] = c;
}

// A record passed the limit: nothing of it is delivered, its rest is
// skipped by the next read.
static int tooLong(ChaRecord& rec) {
    rec.length = 0;
    rec.starts.clear();
    rec.longTail = true;
    return CHA_ERR_TOO_LONG;
}

int chaReadRecord(FILE* in, char delimiter, ChaRecord& rec, size_t max) {
    rec.length = 0;
    rec.starts.clear();
    if (rec.longTail) {
        int r = skipLongTail(in, max);
        if (r <= 0) {
            rec.longTail = r < 0;
            return r;
        }
        rec.longTail = false;
    }
    size_t raw = 0;         // bytes of the record read so far
    size_t fieldStart = 0;  // where the current field's text starts
    size_t fieldRaw = 0;    // bytes of the current field as read
    bool any = false;
    const int delim = delimiter ? static_cast<unsigned char>(delimiter) : EOF;
    for (;;) {
        int c = getByte(in);
        if (c == EOF || c == '\n') {
            if (c == '\n')
                any = true;
            break;
        }
        any = true;
        if (++raw > max)
            return tooLong(rec);
        if (c == '\\') {
            int next = getByte(in);
            if (next != EOF) {
                // An escaped newline continues the record on the next line.
                c = next;
                if (++raw > max)
                    return tooLong(rec);
            }
        } else if (c == delim) {
            rec.starts.push_back(fieldStart);
            putByte(rec, '\0');
            fieldStart = rec.length;
            fieldRaw = 0;
            continue;
        }
        fieldRaw++;
        putByte(rec, static_cast<char>(c));
    }
    if (!any)
        return 0;
    if (fieldRaw > 0) {
        rec.starts.push_back(fieldStart);
        putByte(rec, '\0');
    }
    return 1;
}

// Gives the variable (a RECORD member by member) the next field's text.
static void assignFields(Field* var, const ChaRecord& rec, int& next) {
    if (var->type && var->type->type == TY_RECORD) {
        StructIter members(var);
        for (Field* m = members.current(); m; m = members.next())
            assignFields(m, rec, next);
        return;
    }
    if (next >= rec.count()) {
        var->initNull();
        return;
    }
    const char* text = rec.field(next);
    size_t length = rec.fieldLength(next++);
    Type t = var->type ? var->type->type : TY_List;
    // A CHAR variable keeps a NUL byte of the field and what follows it, so
    // that the text is not cut short unseen (an SQL statement holding one
    // is refused rather than run cut). A field that does not convert leaves
    // what the conversion gives (NULL); the record is still read as a whole.
    if ((t == TY_CHAR || t == TY_char) && std::strlen(text) < length) {
        CField whole;
        whole.bind(text, static_cast<int>(length));
        static_cast<void>(var->assign(&whole));
    } else {
        static_cast<void>(var->assignChar(text));
    }
}

int TovChannel::chaReadL(ArgList& variables) {
    if (!input)
        return CHA_ERR_NO_INPUT;
    ChaRecord& rec = record;
    int r = chaReadRecord(input, delimiter, rec);
    if (r <= 0) {
        if (r == 0)
            flags |= flagEof;
        return r;
    }
    // A last line without a newline is delivered; the next read ends.
    if (std::feof(input))
        flags |= flagEof;
    else
        flags &= ~flagEof;
    int next = 0;
    for (; *variables; ++variables)
        assignFields(*variables, rec, next);
    return 1;
}

// --- builtins ------------------------------------------------------------------

// Stores the result in status; a failure is raised as an error.
static void chaResult(int rc) {
    status = rc;
    if (rc)
        exeptionRaise(EXC_ERROR, rc);
}

int channel_F_set_delimiter(int nargs) {
    builtinArgs(nargs, 2, "r_cha", 323);
    std::string delim = op_popArg_text(TextWidth::Full);  // a blank is a delimiter too
    std::string name = op_popArg_text();
    TovChannel::getChannel(name.c_str())->delimiter = delim.empty() ? '\0' : delim[0];
    return 0;
}

int channel_F_open_file(int nargs) {
    builtinArgs(nargs, 3, "r_cha", 328);
    std::string mode = op_popArg_text();
    std::string path = op_popArg_text();
    std::string name = op_popArg_text();
    chaResult(TovChannel::getChannel(name.c_str())->chaOpenFile(path.c_str(), mode.c_str()));
    return 0;
}

int channel_F_open_pipe(int nargs) {
    builtinArgs(nargs, 3, "r_cha", 333);
    std::string mode = op_popArg_text();
    std::string command = op_popArg_text();
    std::string name = op_popArg_text();
    chaResult(TovChannel::getChannel(name.c_str())->chaOpenPipe(command.c_str(), mode.c_str()));
    return 0;
}

int channel_F_close(int nargs) {
    builtinArgs(nargs, 1, "r_cha", 338);
    std::string name = op_popArg_text();
    chaResult(TovChannel::getChannel(name.c_str())->chaClose());
    return 0;
}

int channel_F_write(int nargs) {
    builtinArgs(nargs, 2, "r_cha", 343);
    ArgList values;
    op_popArg_ArgList(values);
    std::string name = op_popArg_text();
    chaResult(TovChannel::getChannel(name.c_str())->chaWriteL(values));
    return 0;
}

int channel_F_read(int nargs) {
    builtinArgs(nargs, 2, "r_cha", 348);
    ArgList variables;
    op_popArg_ArgList(variables);
    std::string name = op_popArg_text();
    int r = TovChannel::getChannel(name.c_str())->chaReadL(variables);
    chaResult(r < 0 ? r : 0);
    op_pushVal_long(r > 0 ? 1 : 0);
    return 1;
}

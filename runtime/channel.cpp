#include "runtime/channel.h"

#include <fcntl.h>
#include <cerrno>
#include <cstring>

#include "foundation/iopipe.h"
#include "foundation/msg.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/progenv.h"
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
    }
    if (out) {
        closeOutput();
        output = out;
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
    flags = flagPipe;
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

void my_fputs(const char* text, FILE* out, char delimiter) {
    const char special[] = {'\n', '\\', delimiter, '\0'};
    const char* p = text;
    for (;;) {
        size_t n = std::strcspn(p, special);
        if (n)
            std::fwrite(p, 1, n, out);
        p += n;
        if (!*p)
            break;
        putc_unlocked('\\', out);
        putc_unlocked(*p, out);
        p++;
    }
    if (delimiter)
        putc_unlocked(delimiter, out);
}

// A value's clipped text, a RECORD member by member.
static void writeValue(const Field* value, FILE* out, char delimiter) {
    if (value->type && value->type->type == TY_RECORD) {
        StructIter members(value);
        for (Field* m = members.current(); m; m = members.next())
            writeValue(m, out, delimiter);
        return;
    }
    my_fputs(value->tmpChar(0), out, delimiter);
}

int TovChannel::chaWriteL(ArgList& values) {
    if (!output)
        return CHA_ERR_NO_OUTPUT;
    for (; *values; ++values)
        writeValue(*values, output, delimiter);
    // A failure anywhere in the record (a full disk, a command that has
    // gone) shows at the latest when the record is flushed.
    bool ok = putc_unlocked('\n', output) != EOF;
    ok = std::fflush(output) == 0 && ok && !std::ferror(output);
    if (!ok) {
        std::clearerr(output);
        return CHA_ERR_WRITE;
    }
    return 0;
}

// --- reading --------------------------------------------------------------------------

// The next byte; a read broken by a signal is resumed.
static inline int getByte(FILE* in) {
    for (;;) {
        int c = getc_unlocked(in);
        if (c != EOF || !std::ferror(in) || errno != EINTR)
            return c;
        std::clearerr(in);
    }
}

// Appends one byte to the record's text, growing it as needed.
static inline void putByte(ChaRecord& rec, char c) {
    if (rec.length == rec.text.size())
        rec.text.resize(rec.text.size() < 256 ? 256 : 2 * rec.text.size());
    rec.text[rec.length++] = c;
}

int chaReadRecord(FILE* in, char delimiter, ChaRecord& rec, size_t max) {
    rec.length = 0;
    rec.starts.clear();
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
        raw++;
        if (c == '\\') {
            int next = getByte(in);
            if (next != EOF) {
                // An escaped newline continues the record on the next line.
                c = next;
                raw++;
            }
        } else if (c == delim) {
            if (raw <= max) {
                rec.starts.push_back(fieldStart);
                putByte(rec, '\0');
                fieldStart = rec.length;
            }
            fieldRaw = 0;
            continue;
        }
        fieldRaw++;
        if (raw <= max)
            putByte(rec, static_cast<char>(c));
    }
    if (!any)
        return 0;
    if (raw > max) {
        rec.length = 0;
        rec.starts.clear();
        return CHA_ERR_TOO_LONG;
    }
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
    if (next < rec.count())
        // A field that does not convert leaves what the conversion gives
        // (NULL); the record is still read as a whole.
        static_cast<void>(var->assignChar(rec.field(next++)));
    else
        var->initNull();
}

int TovChannel::chaReadL(ArgList& variables) {
    if (!input)
        return CHA_ERR_NO_INPUT;
    static ChaRecord rec;  // kept for its buffers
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

// The text of the popped value, clipped or at full width.
static std::string popText(bool full = false) {
    char* text = nullptr;
    if (full)
        op_popArg_charP(text);
    else
        op_popArg_CharP(text);
    return text ? text : "";
}

int channel_F_set_delimiter(int nargs) {
    builtinArgs(nargs, 2, "r_cha", 323);
    std::string delim = popText(true);  // a blank is a delimiter too
    std::string name = popText();
    TovChannel::getChannel(name.c_str())->delimiter = delim.empty() ? '\0' : delim[0];
    return 0;
}

int channel_F_open_file(int nargs) {
    builtinArgs(nargs, 3, "r_cha", 328);
    std::string mode = popText();
    std::string path = popText();
    std::string name = popText();
    chaResult(TovChannel::getChannel(name.c_str())->chaOpenFile(path.c_str(), mode.c_str()));
    return 0;
}

int channel_F_open_pipe(int nargs) {
    builtinArgs(nargs, 3, "r_cha", 333);
    std::string mode = popText();
    std::string command = popText();
    std::string name = popText();
    chaResult(TovChannel::getChannel(name.c_str())->chaOpenPipe(command.c_str(), mode.c_str()));
    return 0;
}

int channel_F_close(int nargs) {
    builtinArgs(nargs, 1, "r_cha", 338);
    std::string name = popText();
    chaResult(TovChannel::getChannel(name.c_str())->chaClose());
    return 0;
}

int channel_F_write(int nargs) {
    builtinArgs(nargs, 2, "r_cha", 343);
    ArgList values;
    op_popArg_ArgList(values);
    std::string name = popText();
    chaResult(TovChannel::getChannel(name.c_str())->chaWriteL(values));
    return 0;
}

int channel_F_read(int nargs) {
    builtinArgs(nargs, 2, "r_cha", 348);
    ArgList variables;
    op_popArg_ArgList(variables);
    std::string name = popText();
    int r = TovChannel::getChannel(name.c_str())->chaReadL(variables);
    chaResult(r < 0 ? r : 0);
    op_pushVal_long(r > 0 ? 1 : 0);
    return 1;
}

#include "runtime/channel.h"

#include <cstring>
#include <string>

#include "foundation/msg.h"
#include "operators/arghelp.h"
#include "pcode/exception.h"
#include "pcode/glob.h"
#include "runtime/progenv.h"
#include "runtime/stack.h"

TovChannel* TovChannel::first = nullptr;

TovChannel::TovChannel(const char* n) : name(n), delimiter(defaultDelimiter) {}

TovChannel* TovChannel::getChannel(const char* n) {
    Ident id(n);
    for (TovChannel* c = first; c; c = c->next)
        if (c->name == id) return c;
    TovChannel* c = new TovChannel(n);
    c->next = first;
    first = c;
    return c;
}

void TovChannel::closeInput() {
    if (input && input != stdin) std::fclose(input);
    input = nullptr;
}

void TovChannel::closeOutput() {
    if (output && output != stdout) std::fclose(output);
    output = nullptr;
}

int TovChannel::chaOpenFile(const char* path, const char* mode) {
    char how = mode ? mode[0] : '\0';
    if (!path || !*path) {
        switch (how) {
        case 'r': closeInput(); input = stdin; return 0;
        case 'a':
        case 'w': closeOutput(); output = stdout; return 0;
        case 'u':
            closeInput();
            closeOutput();
            input = stdin;
            output = stdout;
            return 0;
        default: return -2001;
        }
    }
    if (how != 'r' && how != 'a' && how != 'w') return -2001;
    FILE* f = std::fopen(path, mode);
    if (!f) return -2000;
    if (how == 'r') {
        closeInput();
        input = f;
    } else {
        closeOutput();
        output = f;
    }
    return 0;
}

int TovChannel::chaClose() {
    closeInput();
    closeOutput();
    return 0;
}

void my_fputs(const char* text, FILE* out, char delimiter) {
    for (const char* p = text; *p; p++) {
        if (*p == '\n' || *p == '\\' || (delimiter && *p == delimiter)) std::fputc('\\', out);
        std::fputc(*p, out);
    }
    if (delimiter) std::fputc(delimiter, out);
}

// A value's clipped text, a RECORD member by member.
static void writeValue(const Field* value, FILE* out, char delimiter) {
    if (value->type && value->type->type == TY_RECORD) {
        StructIter members(value);
        for (Field* m = members.current(); m; m = members.next()) writeValue(m, out, delimiter);
        return;
    }
    my_fputs(value->tmpChar(0), out, delimiter);
}

int TovChannel::chaWriteL(ArgList& values) {
    if (!output) return -2004;
    for (; *values; ++values) writeValue(*values, output, delimiter);
    if (std::fputc('\n', output) == EOF || std::fflush(output) != 0) return -2005;
    return 0;
}

// --- builtins ------------------------------------------------------------------

// Stores the result in status; a failure is raised as an error.
static void chaResult(int rc) {
    status = rc;
    if (rc) exeptionRaise(EXC_ERROR, rc);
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
    if (nargs != 2) msgInternalError("r_cha", 323);
    std::string delim = popText(true);  // a blank is a delimiter too
    std::string name = popText();
    TovChannel::getChannel(name.c_str())->delimiter = delim.empty() ? '\0' : delim[0];
    return 0;
}

int channel_F_open_file(int nargs) {
    if (nargs != 3) msgInternalError("r_cha", 328);
    std::string mode = popText();
    std::string path = popText();
    std::string name = popText();
    chaResult(TovChannel::getChannel(name.c_str())->chaOpenFile(path.c_str(), mode.c_str()));
    return 0;
}

int channel_F_close(int nargs) {
    if (nargs != 1) msgInternalError("r_cha", 338);
    std::string name = popText();
    chaResult(TovChannel::getChannel(name.c_str())->chaClose());
    return 0;
}

int channel_F_write(int nargs) {
    if (nargs != 2) msgInternalError("r_cha", 343);
    ArgList values;
    op_popArg_ArgList(values);
    std::string name = popText();
    chaResult(TovChannel::getChannel(name.c_str())->chaWriteL(values));
    return 0;
}

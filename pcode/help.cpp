/*
 * Opens the help file, makes message n the current text and hands it out line by line. helpText
 * points into HelpFile's text and moves past each line as it is read.
 */
#include "pcode/help.h"

#include <string>

#include "foundation/file.h"
#include "foundation/msg.h"
#include "pcode/runner.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/progenv.h"

HelpFile Help::file;

// The rest of the current help text, or null when there is none.
static const char* helpText = nullptr;

int Help::helpOpen(const char* name) {
    helpText = nullptr;
    const char* path = File::search(name, rtsHelpPath());
    if (!path)
        return -1;
    std::string found = path;  // File's result buffer is reused
    return file.hfOpen(found.c_str());
}

int Help::helpShow(int n) {
    op_pushVal_long(n);
    helpsession_1();
    return 0;
}

int help_F_find(int nargs) {
    builtinArgs(nargs, 1, "r_ext", 401);
    int16_t n = 0;
    op_popArg_short(n);
    int rc = Help::file.hfRead(n);
    // The text is current only when the read returned 0.
    helpText = rc == 0 ? Help::file.hfText : nullptr;
    op_pushVal_short(static_cast<int16_t>(rc));
    return 1;
}

int help_F_read(int nargs) {
    builtinArgs(nargs, 0, "r_ext", 402);
    if (!helpText || !*helpText) {
        helpText = nullptr;
        op_pushVal_char("");
        return 1;
    }
    std::string line;
    const char* p = helpText;
    for (; *p && *p != '\n'; p++) {
        if (*p == '\t')
            line.append(8 - line.size() % 8, ' ');
        else
            line += *p;
    }
    // Steps past the newline. At the end, the pointer rests on the NUL, so the next call returns
    // empty and clears the text.
    helpText = *p == '\n' ? p + 1 : p;
    // An empty line is returned as one blank so that it differs from the end of the text.
    op_pushVal_char(line.empty() ? " " : line.c_str());
    return 1;
}

int showhelp(int nargs) {
    builtinArgs(nargs, 1, "r_sys", 87);
    int16_t n = 0;
    op_popArg_short(n);
    Help::helpShow(n);
    return 0;
}

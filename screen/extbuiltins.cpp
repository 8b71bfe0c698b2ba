/*
 * Implements extension builtins over the current window and its form. Each one checks its argument
 * count with builtinArgs, pops its arguments last-pushed first, pushes any result and returns how
 * many values it pushed. tov_drawline and tov_scrollbar connect the screen first and raise any
 * failure code through builtinRaise.
 */
#include "screen/extbuiltins.h"

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "forms/form.h"
#include "frontend/ui.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/errors.h"
#include "runtime/run.h"
#include "runtime/status.h"
#include "screen/formscreen.h"
#include "screen/window.h"
#include "terminal/screen.h"

namespace {

// Pushed in place of a geometry number when no window is current.
constexpr int16_t SMALLINT_NULL = static_cast<int16_t>(0x8000);

// A geometry number of the current window, NULL without one.
int pushGeometry(int nargs, int line, int (*of)(const TovWindow&)) {
    builtinArgs(nargs, 0, "r_ext", line);
    op_pushVal_short(currWindow ? static_cast<int16_t>(of(*currWindow)) : SMALLINT_NULL);
    return 1;
}

}  // namespace

int windowRecord(const char* name, ScreenRecord*& out) {
    out = nullptr;
    Form* form = nullptr;
    int rc = windowConnect();
    if (rc == 0)
        rc = windowGetForm(form);
    // The lookup runs only when a form was obtained, and the name is kept for the message only
    // when that lookup fails.
    if (rc == 0 && (rc = form->lookupSR(out, Ident(name))) != 0)
        rtsSetFormMsg(name);
    return rc;
}

int drawLinePiece(const char* kind) {
    if (!kind || !*kind || *kind == '-')
        return 4;
    if (*kind == 'I' || *kind == '|')
        return 5;
    // For example, "3" gives 2, while "12" gives 0 and so does "x", since strtol reads no digits
    // there.
    long n = std::strtol(kind, nullptr, 10);
    return n >= 1 && n <= 11 ? static_cast<int>(n - 1) : 0;
}

std::string strToSend(const char* text) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p;
         p++) {
        if (*p == '\n') {
            out += "\\n";
            continue;
        }
        // Each byte is mapped through the front end's output table before the test, so the
        // backslash depends on the mapped byte.
        char c = static_cast<char>(Ui::charTableOut[*p]);
        // strchr also finds the terminating NUL, so a byte mapped to 0 is excluded here.
        if (std::strchr("\"$,;[\\]{}", c) && c != '\0')
            out += '\\';
        out += c;
    }
    return out;
}

int window_F_getoption(int nargs) {
    builtinArgs(nargs, 1, "r_ext", __LINE__);
    std::string key = op_popArg_text();
    const char* value = currWindow ? currWindow->wGetOption(key.c_str()) : nullptr;
    if (value && *value)
        stPushChar(value);
    else
        op_pushNull();
    return 1;
}

int tov_getwin_x(int nargs) {
    // The 4GL program sees 1-based positions, and tov_drawline takes 1 off again.
    return pushGeometry(nargs, __LINE__, [](const TovWindow& w) { return w.column + 1; });
}

int tov_getwin_y(int nargs) {
    return pushGeometry(nargs, __LINE__, [](const TovWindow& w) { return w.line + 1; });
}

int tov_getwin_width(int nargs) {
    return pushGeometry(nargs, __LINE__, [](const TovWindow& w) { return w.width; });
}

int tov_getwin_height(int nargs) {
    return pushGeometry(nargs, __LINE__, [](const TovWindow& w) { return w.height; });
}

int tov_drawline(int nargs) {
    builtinArgs(nargs, 5, "r_ext", __LINE__);
    int16_t attribute = 0, length = 0, column = 0, line = 0;
    // Arguments come off in reverse order: the attribute was pushed last and the line first.
    op_popArg_short(attribute);
    std::string kind = op_popArg_text(TextWidth::Full);
    op_popArg_short(length);
    op_popArg_short(column);
    op_popArg_short(line);
    int rc = windowConnect();
    if (rc == 0)
        wndDrawLine(line - 1, column - 1, length, drawLinePiece(kind.c_str()), attribute);
    builtinRaise(rc);
    return 0;
}

int tov_refresh(int nargs) {
    builtinArgs(nargs, 0, "r_ext", __LINE__);
    windowRefresh();
    return 0;
}

int tov_system(int nargs) {
    builtinArgs(nargs, 1, "r_ext", __LINE__);
    std::string command = op_popArg_text();
    Ui::uiUser(0);
    status = tovRun(command.c_str(), 0);
    Ui::uiUser(1);
    return 0;
}

int tov_getpid(int nargs) {
    builtinArgs(nargs, 0, "r_ext", __LINE__);
    op_pushVal_long(static_cast<int32_t>(getpid()));
    return 1;
}

int tov_strtosend(int nargs) {
    builtinArgs(nargs, 1, "r_ext", __LINE__);
    std::string text = op_popArg_text();
    stPushChar(strToSend(text.c_str()).c_str());
    return 1;
}

int tov_scrollbar(int nargs) {
    builtinArgs(nargs, 4, "r_ext", __LINE__);
    // The declaration order pops c, then b, then a, and srSetSB receives them as total a, shown c
    // and offset b.
    int32_t c = op_popArg_int(), b = op_popArg_int(), a = op_popArg_int();
    std::string name = op_popArg_text();
    ScreenRecord* record = nullptr;
    int rc = windowRecord(name.c_str(), record);
    if (rc == 0)
        srSetSB(*record, a, c, b);
    builtinRaise(rc);
    return 0;
}

/*
 * Implements the runtime builtins for the window, form and screen-text statements on top of the
 * window layer. Each builtin checks its operand count with builtinArgs, then pops its operands
 * from the last to the first. Most then call windowConnect and stop at the first nonzero code.
 * They repaint with windowRefresh only after success and hand the code to finish, which stores it
 * in status and raises it. Line and column operands are 1-based in the language and are lowered by
 * one before the window layer sees them.
 */
#include "screen/wbuiltins.h"

#include <string>

#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/builtinssys.h"
#include "runtime/status.h"
#include "screen/attrlist.h"
#include "screen/formscreen.h"
#include "screen/window.h"
#include "values/concat.h"

namespace {

// The builtin's result: stored in status, raised when not 0.
void finish(int rc) {
    // status is set on success too, so a later test of status reads 0 after a builtin that worked.
    status = rc;
    if (rc != 0)
        exeptionRaise(EXC_ERROR, rc);
}

int16_t popShort() {
    int16_t v = 0;
    op_popArg_short(v);
    return v;
}

// The values of a list as one text; whether the last is an empty text
// constant.
std::string concatenate(ArgList& list, bool* lastEmptyConstant = nullptr) {
    Concat cc;
    cc.ccInit();
    // last stays null for an empty list, so the text comes out empty and the flag false.
    Field* last = nullptr;
    for (Field* f = *list; f; f = *++list) {
        cc.ccConcat(f);
        last = f;
    }
    if (lastEmptyConstant)
        *lastEmptyConstant = last && last->type->type == TY_cChar && last->isNull();
    return std::string(cc.text());
}

// A field of a CLEAR or SCROLL list: a screen-field reference, or a name
// (row 0).
void fieldOf(Field* f, std::string& name, int& row) {
    // A screen-field reference brings its own row index and turns a null name into an empty text;
    // a plain name always means row 0.
    if (f->type->type == TY_ScrFld) {
        SF* sf = f->the_SF();
        name = sf->name ? sf->name : "";
        row = sf->index;
    } else {
        name = f->tmpChar(0);
        row = 0;
    }
}

// The window made by an opening that failed goes again.
void dropIfMade(TovWindow* w, bool made) {
    // A window that existed before the opening stays in the stack, already emptied and reset by
    // newWindow; only a window the opening created is removed.
    if (made)
        windowDrop(w);
}

int scrollFields(int nargs, int sign, int line) {
    builtinArgs(nargs, 2, "r_dialog", line);
    ArgList fields;
    op_popArg_ArgList(fields);
    int count = popShort();
    // A count of 0 scrolls by one, so UP gives -1 and DOWN BY 3 gives +3 through sign * count.
    if (count == 0)
        count = 1;
    int rc = windowConnect();
    // The loop stops at the first failing field; the fields before it have already scrolled, and
    // no refresh follows the failure.
    for (Field* f = *fields; f && rc == 0; f = *++fields) {
        std::string name;
        int row;
        fieldOf(f, name, row);
        rc = formFieldScroll(name.c_str(), sign * count);
    }
    if (rc == 0)
        rc = windowRefresh();
    finish(rc);
    return 0;
}

}  // namespace

void wConfigure(TovWindow* w, ArgList& list) {
    bool attributeGiven = false;
    int attribute = 0;
    // Entries are read as (code, value) pairs; a code with no value after it ends the loop, and an
    // unknown code is skipped together with its value.
    for (Field* c = *list; c; c = *++list) {
        int code = c->the_short();
        Field* v = *++list;
        if (!v)
            break;
        int value = v->the_short();
        switch (code) {
            case 1:
                *optionWord(w->options, OPT_PROMPT_LINE) = value - 1;
                break;
            case 2:
                *optionWord(w->options, OPT_MENU_LINE) = value - 1;
                break;
            case 3:
                *optionWord(w->options, OPT_COMMENT_LINE) = value - 1;
                break;
            case 4:
                *optionWord(w->options, OPT_ERROR_LINE) = value - 1;
                break;
            case 5:
                *optionWord(w->options, OPT_FORM_LINE) = value <= 0 ? 2 : value - 1;
                break;
            case 6:
                *optionWord(w->options, OPT_MESSAGE_LINE) = value - 1;
                break;
            case 8:
                // Code 8 turns the border on whatever its value.
                w->border = 1;
                break;
            case 7:
            case 9:
                // Codes 7 and 9 are ORed together, so several entries combine; the window's
                // attribute is replaced only when one appeared, else it keeps what newWindow gave
                // it.
                attribute |= value & 0xFFFF;
                attributeGiven = true;
                break;
            default:
                break;
        }
    }
    if (attributeGiven)
        w->attribute = static_cast<int16_t>(attribute);
}

// --- windows ------------------------------------------------------------------------

int window_F_open(int nargs) {
    // Six operands: name, line, column, height, width and the attribute list, popped here from the
    // list back to the name.
    builtinArgs(nargs, 6, "r_window", __LINE__);
    ArgList attributes;
    op_popArg_ArgList(attributes);
    int width = popShort(), height = popShort(), column = popShort(), line = popShort();
    std::string name = op_popArg_text();
    int rc = windowConnect();
    if (rc == 0) {
        bool made;
        TovWindow* w = TovWindow::newWindow(name.c_str(), &made);
        wConfigure(w, attributes);
        // Line and column become 0-based; height and width are counts and pass unchanged.
        rc = w->wOpen(line - 1, column - 1, height, width);
        if (rc != 0)
            dropIfMade(w, made);
    }
    if (rc == 0)
        rc = windowRefresh();
    finish(rc);
    return 0;
}

int window_F_openwithform(int nargs) {
    builtinArgs(nargs, 5, "r_window", __LINE__);
    ArgList attributes;
    op_popArg_ArgList(attributes);
    std::string file = op_popArg_text();
    int column = popShort(), line = popShort();
    std::string name = op_popArg_text();
    int rc = windowConnect();
    Form* form = nullptr;
    if (rc == 0)
        rc = openForm(form, name.c_str(), file.c_str());
    if (rc == 0) {
        bool made;
        TovWindow* w = TovWindow::newWindow(name.c_str(), &made);
        wConfigure(w, attributes);
        // The window's size comes from the form; only its 0-based corner is given.
        rc = w->wOpenWithForm(line - 1, column - 1, form);
        if (rc != 0)
            dropIfMade(w, made);
    }
    if (rc == 0)
        rc = windowRefresh();
    finish(rc);
    return 0;
}

int window_F_clear(int nargs) {
    builtinArgs(nargs, 1, "r_window", __LINE__);
    std::string name = op_popArg_text();
    int rc = windowConnect();
    if (rc == 0)
        rc = windowClear(name.c_str());
    if (rc == 0)
        rc = windowRefresh();
    finish(rc);
    return 0;
}

int window_F_current(int nargs) {
    builtinArgs(nargs, 1, "r_window", __LINE__);
    std::string name = op_popArg_text();
    int rc = windowConnect();
    if (rc == 0)
        rc = windowCurrent(name.c_str());
    finish(rc);
    return 0;
}

int window_F_close(int nargs) {
    builtinArgs(nargs, 1, "r_window", __LINE__);
    std::string name = op_popArg_text();
    int rc = windowConnect();
    if (rc == 0)
        rc = windowClose(name.c_str());
    finish(rc);
    return 0;
}

int rts_wndClearScreen(int nargs) {
    builtinArgs(nargs, 0, "r_window", __LINE__);
    int rc = windowConnect();
    // The screen window is made current before it is cleared; a failure of either reports 1 rather
    // than the window layer's own code.
    if (rc == 0 && (windowCurrent("screen") != 0 || windowClear("screen") != 0))
        rc = 1;
    if (rc == 0)
        rc = windowRefresh();
    finish(rc);
    return 0;
}

int rts_wndClearWindowScreen(int nargs) {
    builtinArgs(nargs, 0, "r_window", __LINE__);
    int rc = windowConnect();
    // Unlike CLEAR SCREEN, this clears "screen" without making it current.
    if (rc == 0)
        rc = windowClear("screen");
    if (rc == 0)
        rc = windowRefresh();
    finish(rc);
    return 0;
}

// --- forms ---------------------------------------------------------------------------

int rts_formOpen(int nargs) {
    builtinArgs(nargs, 2, "r_window", __LINE__);
    std::string file = op_popArg_text();
    std::string name = op_popArg_text();
    Form* form;
    // OPEN FORM neither connects the screen nor refreshes, and the loaded form's pointer is not
    // kept here.
    finish(openForm(form, name.c_str(), file.c_str()));
    return 0;
}

// CLOSE FORM: the form stays loaded (a window may still show it).
int rts_formClose(int nargs) {
    builtinArgs(nargs, 1, "r_window", __LINE__);
    stDecr();
    // status always becomes 0 and nothing is raised.
    finish(0);
    return 0;
}

int rts_formClear(int nargs) {
    builtinArgs(nargs, 0, "r_window", __LINE__);
    int rc = windowConnect();
    if (rc == 0)
        rc = clearForm();
    if (rc == 0)
        rc = windowRefresh();
    finish(rc);
    return 0;
}

int rts_formDisplay(int nargs) {
    builtinArgs(nargs, 2, "r_dialog", __LINE__);
    ArgList attributes;
    op_popArg_ArgList(attributes);
    int attribute = getAttr(attributes, WND_ATTR_NONE);
    std::string name = op_popArg_text();
    int rc = windowConnect();
    if (rc == 0)
        rc = currWindow->wDisplayForm(name.c_str(), attribute);
    if (rc == 0)
        rc = windowRefresh();
    finish(rc);
    return 0;
}

int rts_formFieldClear(int nargs) {
    builtinArgs(nargs, 1, "r_dialog", __LINE__);
    ArgList fields;
    op_popArg_ArgList(fields);
    int rc = windowConnect();
    // As with scrolling, the first failing field stops the loop: the fields before it stay cleared
    // and there is no refresh.
    for (Field* f = *fields; f && rc == 0; f = *++fields) {
        std::string name;
        int row;
        fieldOf(f, name, row);
        rc = formFieldClear(name.c_str(), row);
    }
    if (rc == 0)
        rc = windowRefresh();
    finish(rc);
    return 0;
}

int rts_formFieldScrollUp(int nargs) { return scrollFields(nargs, -1, __LINE__); }

int rts_formFieldScrollDown(int nargs) { return scrollFields(nargs, 1, __LINE__); }

// --- text lines -------------------------------------------------------------------------

int rts_error(int nargs) {
    builtinArgs(nargs, 2, "r_dialog", __LINE__);
    ArgList attributes;
    op_popArg_ArgList(attributes);
    // ERROR passes 16 to getAttr where MESSAGE, DISPLAY AT and DISPLAY FORM pass WND_ATTR_NONE;
    // ERR_PRINT uses the same 16.
    int attribute = getAttr(attributes, 16);
    ArgList values;
    op_popArg_ArgList(values);
    std::string text = concatenate(values);
    int rc = windowConnect();
    if (rc == 0)
        rc = windowDisplayError(text.c_str(), attribute);
    if (rc == 0)
        rc = windowRefresh();
    finish(rc);
    return 0;
}

int rts_message(int nargs) {
    builtinArgs(nargs, 2, "r_dialog", __LINE__);
    ArgList attributes;
    op_popArg_ArgList(attributes);
    int attribute = getAttr(attributes, WND_ATTR_NONE);
    ArgList values;
    op_popArg_ArgList(values);
    std::string text = concatenate(values);
    int rc = windowConnect();
    if (rc == 0) {
        // windowDisplayMessage returns nothing, so only connecting and refreshing can fail here.
        windowDisplayMessage(text.c_str(), attribute);
        rc = windowRefresh();
    }
    finish(rc);
    return 0;
}

// DISPLAY without a destination: a line on the normal terminal.
int rts_display(int nargs) {
    builtinArgs(nargs, 1, "r_dialog", __LINE__);
    ArgList values;
    op_popArg_ArgList(values);
    // DISPLAY neither connects the window screen nor calls finish, so status keeps its previous
    // value and nothing is raised.
    windowDisplayTerm(concatenate(values).c_str());
    return 0;
}

// DISPLAY ... AT; an empty text constant at the end also clears the rest
// of the line after the text.
int rts_displayAt(int nargs) {
    builtinArgs(nargs, 4, "r_dialog", __LINE__);
    ArgList attributes;
    op_popArg_ArgList(attributes);
    int attribute = getAttr(attributes, WND_ATTR_NONE);
    int column = popShort(), line = popShort();
    ArgList values;
    op_popArg_ArgList(values);
    int rc = windowConnect();
    if (rc == 0) {
        bool clearRest = false;
        std::string text = concatenate(values, &clearRest);
        rc = windowDisplayYX(line - 1, column - 1, text.c_str(), attribute);
        // A failed DISPLAY AT skips the clearing.
        if (rc == 0 && clearRest)
            windowClearToEol(line - 1, column - 1 + static_cast<int>(text.size()));
    }
    if (rc == 0)
        rc = windowRefresh();
    finish(rc);
    return 0;
}

// --- ERR_PRINT and boxes -----------------------------------------------------------------

int err_print(int nargs) {
    builtinArgs(nargs, 1, "r_sys", 48);
    int n = popShort();
    int rc = windowConnect();
    // The message for number n is shown on the error line with the attribute 16 that ERROR uses.
    if (rc == 0)
        rc = windowDisplayError(errGetMessage(n), 16);
    if (rc == 0)
        rc = windowRefresh();
    finish(rc);
    return 0;
}

// tov_drawbox(height, width, line, column, attribute): the first four
// 1-based.
int tov_drawbox(int nargs) {
    builtinArgs(nargs, 5, "r_sys", 114);
    int attribute = popShort();
    int column = popShort(), line = popShort(), width = popShort(), height = popShort();
    int rc = windowConnect();
    if (rc == 0) {
        // Height and width are lowered by one as well, because wndDrawBox takes them as the
        // distance from the first to the last row and column: tov_drawbox(3, 5, 1, 1, a) spans
        // rows 0 to 2 and columns 0 to 4 of the current window.
        wndDrawBox(height - 1, width - 1, line - 1, column - 1, attribute);
        // wndDrawBox reports nothing, so rc comes only from connecting and refreshing.
        rc = windowRefresh();
    }
    finish(rc);
    return 0;
}

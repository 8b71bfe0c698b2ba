/*
 * Keeps the open windows in a singly linked stack whose head, currWindow, is the current window,
 * and draws them either through a front end or through terminal images. Selecting a window moves
 * it to the head; newWindow reuses a window whose name is in use, and wOpen then moves it up.
 * windowConnect must run first: its first success connects the interface and opens the window
 * "screen", which windowClose refuses to close. On the terminal, a refresh queues the error line's
 * image and every window's image and writes them out. With a front end, window changes are sent as
 * expanded command templates and flushed on refresh.
 */
#include "screen/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "forms/form.h"
#include "foundation/charset.h"
#include "foundation/msg.h"
#include "frontend/gicmd.h"
#include "frontend/ui.h"
#include "runtime/errors.h"
#include "screen/formscreen.h"
#include "terminal/screen.h"
#include "terminal/termcap.h"

// Head of the stack, null before the first connection and after windowExit; each window's next is
// the one under it.
TovWindow* currWindow = nullptr;
// The window "screen" made by openScreen; windowClose refuses it and windowDrop leaves it alone.
TovWindow* windowScreen = nullptr;
// Holds at most 255 characters; an empty first character means a redraw sends no title.
char scrTitle[256] = "";
// Menu and key-label hooks; each is called only when set, so a null hook turns its step into
// nothing.
WndDialogOps wndDialogOps = {nullptr, nullptr, nullptr};

namespace {

// Set once the interface is connected; windowExit clears it so the next windowConnect connects and
// opens "screen" again.
bool connected = false;

// --- the stack -------------------------------------------------------------

TovWindow* wiLookup(const Ident& name) {
    // Searches from the current window down and returns the first window with the name.
    for (TovWindow* w = currWindow; w; w = w->next)
        if (w->name == name)
            return w;
    return nullptr;
}

void wiRemove(TovWindow* w) {
    // Walks the links by address so the head and inner links are unlinked alike; a window not in
    // the stack leaves it unchanged.
    for (TovWindow** p = &currWindow; *p; p = &(*p)->next)
        if (*p == w) {
            *p = w->next;
            w->next = nullptr;
            return;
        }
}

void wiInsert0(TovWindow* w) {
    w->next = currWindow;
    currWindow = w;
}

void wiSelect(TovWindow* w) {
    if (currWindow == w)
        return;
    // wiRemove ignores a window that is not linked, so this also pushes a window that was in no
    // stack.
    wiRemove(w);
    wiInsert0(w);
}

// The size of the whole screen.
int screenLines() { return wndGui() ? Ui::screenLines : twLindim(); }
int screenColumns() { return wndGui() ? Ui::screenColumns : twColdim(); }

// A window command of the front end: %n name, %x %y the inside's column
// and line, %X %Y its width and height, %b the border, %c the colour of a
// reverse window (else colour 0), %M %C %E %F the message, comment, error
// and form lines.
int giWindow(GiCmd cmd, const TovWindow* w) {
    // On the terminal nothing is sent and 0 is returned, so callers send window commands
    // unconditionally.
    if (!wndGui())
        return 0;
    int rc = giExpand(giGetCap(cmd), [w](char code) -> int {
        switch (code) {
            case 'n':
                return giPutIde(w->name.isNull() ? "" : w->name.get());
            case 'x':
                return giPutInt(w->column);
            case 'y':
                return giPutInt(w->line);
            case 'X':
                return giPutInt(w->width);
            case 'Y':
                return giPutInt(w->height);
            case 'b':
                return giPutInt(w->border);
            case 'c':
                // Only a reverse window sends a colour, the low three bits of its attribute; any
                // other sends 0.
                return giPutColor((w->attribute & ATTR_REVERSE) ? w->attribute & 7 : 0);
            case 'M':
                return giPutInt(optionsGet(OPT_MESSAGE_LINE));
            case 'C':
                return giPutInt(optionsGet(OPT_COMMENT_LINE));
            case 'E':
                return giPutInt(optionsGet(OPT_ERROR_LINE));
            case 'F':
                return giPutInt(optionsGet(OPT_FORM_LINE));
            default:
                return 0;
        }
    });
    // A failure while expanding the template is returned without sending the command.
    return rc != 0 ? rc : giSendCmd();
}

// ScreenSize and ScreenTitle: %X columns, %Y lines, %t the title.
int giScreen(GiCmd cmd) {
    if (!wndGui())
        return 0;
    int rc = giExpand(giGetCap(cmd), [](char code) -> int {
        switch (code) {
            case 'X':
                return giPutInt(Ui::screenColumns);
            case 'Y':
                return giPutInt(Ui::screenLines);
            case 't':
                return giPutStr(scrTitle);
            default:
                return 0;
        }
    });
    return rc != 0 ? rc : giSendCmd();
}

// DisplayBox: %X width, %Y height, %x column, %y line, %c colour.
int giBox(int height, int width, int line, int column, int attribute) {
    // Unlike giWindow there is no front-end check here; its callers send it only in front-end
    // mode.
    int rc = giExpand(giGetCap(GiCmd::DisplayBox), [&](char code) -> int {
        switch (code) {
            case 'X':
                return giPutInt(width);
            case 'Y':
                return giPutInt(height);
            case 'x':
                return giPutInt(column);
            case 'y':
                return giPutInt(line);
            case 'c':
                return giPutColor(attribute & 7);
            default:
                return 0;
        }
    });
    return rc != 0 ? rc : giSendCmd();
}

void destroyMenu(TovWindow* w) {
    if (w->menu && wndDialogOps.menuDestroy)
        wndDialogOps.menuDestroy(w->menu);
    // The pointer is cleared even when no hook destroys the menu.
    w->menu = nullptr;
}

// A window name for the texts of the errors.
int unknown(const char* name) {
    // Stores the name for the error text, so callers can return the code directly.
    rtsSetFormMsg(name ? name : "");
    return WND_ERR_UNKNOWN;
}

// Normalised attribute word of the current window: 0x8000 takes the
// window's own.
int effectiveAttribute(int attribute) {
    // Only the low 16 bits count: 0x18000 becomes 0x8000 and then takes the current window's
    // attribute; with no current window 0x8000 is returned as is.
    attribute &= 0xFFFF;
    if (attribute == 0x8000 && currWindow)
        attribute = currWindow->attribute & 0xFFFF;
    return attribute;
}

void queueAll() {
    // The error line's image is queued first, then each window from the current one down.
    if (errorImage)
        twRefresh(errorImage);
    for (TovWindow* w = currWindow; w; w = w->next)
        twRefresh(w->image);
}

Wnd* currImage() { return currWindow ? currWindow->image : nullptr; }

}  // namespace

bool wndGui() { return Ui::gui != 0; }

// --- TovWindow --------------------------------------------------------------

TovWindow::TovWindow(const Ident& n) : name(n) {
    // A new window gets its own copy of the global options, so later changes to the globals do not
    // reach it.
    std::copy(Options::globOptions.words, Options::globOptions.words + OPTION_WORDS, options);
}

TovWindow::~TovWindow() {
    // The menu is not destroyed here; windowClose calls destroyMenu before deleting.
    Label::lDestroyAll(labels);
    twClose(image);
    image = nullptr;
}

TovWindow* TovWindow::newWindow(const char* name, bool* made) {
    Ident id(name ? name : "");
    TovWindow* w = wiLookup(id);
    if (made)
        *made = w == nullptr;
    if (!w) {
        w = new TovWindow(id);
        // A new window goes straight to the head and becomes current; a reused one keeps its place
        // until wOpen selects it.
        wiInsert0(w);
    } else {
        giWindow(GiCmd::WindowClose, w);
        // A window opened again starts empty; a dialog that holds it keeps
        // its hold.
        Label::lDestroyAll(w->labels);
        w->comment.tlSet("", WND_ATTR_NONE, -1);
        w->message.tlSet("", WND_ATTR_NONE, -1);
        w->query.qxForget();
    }
    // Both paths end with no form or menu, freshly copied global options, no border, attribute
    // WND_ATTR_NONE and zero size until wOpen sets it.
    w->form = nullptr;
    w->menu = nullptr;
    std::copy(Options::globOptions.words, Options::globOptions.words + OPTION_WORDS, w->options);
    w->border = 0;
    w->attribute = WND_ATTR_NONE;
    w->width = w->height = w->column = w->line = 0;
    return w;
}

int TovWindow::wOpen(int ln, int col, int h, int w) {
    // A window must have an inside and its top-left corner on the screen
    // (a frame may lie outside; what hangs over the edge is clipped).
    int lines = screenLines(), columns = screenColumns();
    bool placed = ln >= 0 && col >= 0 && ln < lines && col < columns;
    if (!placed || h < 1 || w < 1 || h > lines || w > columns) {
        rtsSetFormMsg(name.isNull() ? "" : name.get());
        return WND_ERR_SIZE;
    }
    // The window becomes current before its image exists, so the drawing that follows goes into
    // it.
    wiSelect(this);
    line = ln;
    column = col;
    height = h;
    width = w;
    if (wndGui())
        return giWindow(GiCmd::WindowOpen, this);
    {
        Wnd* old = image;
        image = twOpen(h + 2 * border, w + 2 * border, ln - border, col - border, border,
                       wndAttr(attribute & 0xFFFF));
        twClose(old);
    }
    return 0;
}

int TovWindow::wOpenWithForm(int ln, int col, Form* f) {
    int formLine = std::max(*optionWord(options, OPT_FORM_LINE), 0);
    if (int rc = wOpen(ln, col, formLine + f->lines + 1, f->columns))
        return rc;
    return wDisplayForm(f->name.get(), WND_ATTR_NONE);
}

void TovWindow::wSelect() {
    if (currWindow == this)
        return;
    wiSelect(this);
    giWindow(GiCmd::WindowSelect, this);
}

void TovWindow::wClear() {
    giWindow(GiCmd::WindowClear, this);
    // The comment and message lines are kept; the labels, menu, form and the overflow editor's
    // field go.
    twErase(image);
    Label::lDestroyAll(labels);
    destroyMenu(this);
    form = nullptr;
    query.qxForget();
}

void TovWindow::wClearFrom(int ln) {
    Label** p = &labels;
    // Labels on line ln or below are deleted and the others keep their order; the image itself is
    // not erased here.
    while (*p) {
        Label* l = *p;
        if (l->line >= ln) {
            *p = l->next;
            l->next = nullptr;
            delete l;
        } else {
            p = &l->next;
        }
    }
}

// --- the screen ---------------------------------------------------------------

int windowConnect() {
    // The window mode is set on every call, even when already connected.
    Ui::uiWindowMode = 1;
    if (connected)
        return 0;
    int rc = Ui::uiConnect();
    // On failure connected stays false, so the next call tries again.
    if (rc != 0)
        return rc;
    connected = true;
    openScreen();
    return 0;
}

void openScreen() {
    TovWindow* w = TovWindow::newWindow("screen");
    windowScreen = w;
    // The return code is ignored; the screen window covers the whole screen.
    w->wOpen(0, 0, screenLines(), screenColumns());
    optionsSetDefault();
    *optionWord(w->options, OPT_COMMENT_LINE) = -2;
    windowRefresh();
}

void windowSelect(TovWindow* w) {
    if (w)
        w->wSelect();
}

int windowCurrent(const char* name) {
    // A null name is looked up as the empty name.
    TovWindow* w = wiLookup(Ident(name ? name : ""));
    if (!w)
        return unknown(name);
    w->wSelect();
    return 0;
}

int windowClear(const char* name) {
    // A null name succeeds without doing anything, while windowCurrent and windowClose look it up
    // as the empty name.
    if (!name)
        return 0;
    TovWindow* w = wiLookup(Ident(name));
    if (!w)
        return unknown(name);
    w->wClear();
    return 0;
}

int windowClose(const char* name) {
    TovWindow* w = wiLookup(Ident(name ? name : ""));
    if (!w)
        return unknown(name);
    // A lock is checked before anything else, even for the screen window.
    if (w->lockCount > 0) {
        rtsSetFormMsg(name);
        return WND_ERR_LOCKED;
    }
    if (w == currWindow && !w->next)
        msgInternalError("i_window", 403);
    // The error line and the screen size go on using "screen".
    if (w == windowScreen) {
        rtsSetFormMsg(name);
        return WND_ERR_SCREEN;
    }
    // Unlinked first, so currWindow already names the window below when WindowSelect goes to the
    // front end.
    wiRemove(w);
    destroyMenu(w);
    giWindow(GiCmd::WindowClose, w);
    giWindow(GiCmd::WindowSelect, currWindow);
    delete w;
    formSweep();
    return 0;
}

void windowDrop(TovWindow* w) {
    // Unlike windowClose, this sends nothing to the front end and ignores locks; null and the
    // screen window are left alone.
    if (!w || w == windowScreen)
        return;
    wiRemove(w);
    delete w;
}

int windowRefresh() {
    // With a front end only the pending commands are flushed; the terminal images are not touched.
    if (wndGui())
        return Ui::flushinterface();
    if (!currWindow)
        return 0;
    queueAll();
    // Called once after every image has been queued.
    twRefresh(nullptr);
    return 0;
}

void windowFlush() {
    if (wndGui())
        Ui::flushinterface();
}

void windowLock(TovWindow* w) {
    if (w)
        w->lockCount++;
}

void windowUnlock(TovWindow* w) {
    // The count never drops below zero.
    if (w && w->lockCount > 0)
        w->lockCount--;
}

void windowExit() {
    // The error line is forgotten first; then every window is deleted from the top down with no
    // front-end commands.
    errorLineReset();
    while (currWindow) {
        TovWindow* w = currWindow;
        currWindow = w->next;
        w->next = nullptr;
        delete w;
    }
    windowScreen = nullptr;
    connected = false;
    formExit();
}

void windowRedraw() {
    if (!wndGui()) {
        twRedraw();
        return;
    }
    // reDraw stays 1 for the whole replay and is reset at the end.
    Ui::reDraw = 1;
    giSimple(GiCmd::TaskOpen, nullptr);
    if (scrTitle[0])
        giScreen(GiCmd::ScreenTitle);
    // From the bottom of the stack up, each window as the current one, so
    // that what it shows is drawn into it.
    std::vector<TovWindow*> stack;
    for (TovWindow* w = currWindow; w; w = w->next)
        stack.push_back(w);
    TovWindow* top = currWindow;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        TovWindow* w = *it;
        // The drawing calls draw into the current window, so each window is made current in turn
        // and the original head is restored afterwards.
        currWindow = w;
        giWindow(GiCmd::WindowOpen, w);
        if (w->form)
            foDisplay(*w->form);
        w->comment.tlDisplay();
        w->message.tlDisplay();
        for (Label* l = w->labels; l; l = l->next)
            l->lDisplay();
        if (w->menu && wndDialogOps.menuDisplay)
            wndDialogOps.menuDisplay(w->menu);
        // The overflow editor forgets its field, so the next qxSet opens it again on the redrawn
        // display.
        w->query.qxForget();
    }
    currWindow = top;
    if (wndDialogOps.keyLabelsRedraw)
        wndDialogOps.keyLabelsRedraw();
    Ui::reDraw = 0;
}

void setScreenSize(int lines, int columns) {
    if (!wndGui())
        return;
    // Front end only: the screen window's size follows, then the size is sent and everything is
    // redrawn.
    Ui::screenLines = lines;
    Ui::screenColumns = columns;
    if (windowScreen) {
        windowScreen->height = lines;
        windowScreen->width = columns;
    }
    giScreen(GiCmd::ScreenSize);
    windowRedraw();
}

void setScreenTitle(const char* text) {
    // Nothing is stored when the front end cannot be connected, so a later redraw does not send
    // this title.
    if (!wndGui() || Ui::uiConnect() != 0)
        return;
    // A longer title is cut to 255 characters.
    std::snprintf(scrTitle, sizeof scrTitle, "%s", text ? text : "");
    giScreen(GiCmd::ScreenTitle);
}

void windowDisplayTerm(const char* text) {
    // The front end's pending commands go first when it shares the output.
    if (wndGui())
        Ui::flushinterface();
    // The text goes to stdout with its own newline and is flushed at once.
    Ui::setTerm();
    charsetPuts(stdout, text ? text : "");
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int windowGetForm(Form*& out) {
    // With no current window or no form, out is null and WND_ERR_NO_FORM is returned, with the
    // window's name, or an empty one, in the message.
    out = currWindow ? currWindow->form : nullptr;
    if (out)
        return 0;
    rtsSetFormMsg(currWindow && !currWindow->name.isNull() ? currWindow->name.get() : "");
    return WND_ERR_NO_FORM;
}

// --- drawing in the current window ----------------------------------------------

void wndDisplayField(int row, int column, int width, int attribute, const char* text, int length) {
    // The attribute is normalised first, so 0x8000 takes the current window's attribute before the
    // 0x100 bit is tested.
    attribute = effectiveAttribute(attribute);
    if (attribute != 0x8000 && (attribute & 0x100))
        length = 0;  // invisible: the field shows blank
    twDisplay(currImage(), row, column, width, wndAttr(attribute), text, length);
}

void wndErase(int row, int count) { twErase(currImage(), row, count); }

void wndClear() { twErase(currImage()); }

void windowClearToEol(int row, int column) {
    if (wndGui())
        giDisplay(GiCmd::ClearToEol, "", row, column, WND_ATTR_NONE, 0);
    else
        twClearToEol(currImage(), row, column);
}

void wndSetCursor(int row, int column) {
    if (wndGui() || !currImage())
        return;
    // On the terminal every image is written out before the cursor is placed, so the cursor lands
    // on an up-to-date screen.
    queueAll();
    twRefresh(nullptr);
    twSetcursor(currImage(), 0, row, column);
}

void wndDrawBox(int height, int width, int line, int column, int attribute) {
    if (wndGui()) {
        giBox(height, width, line, column, attribute);
        return;
    }
    Wnd* w = currImage();
    if (!w)
        return;
    uint32_t c = wndAttr(attribute & 0xFFFF);
    // Height and width are distances: the corners are (line, column) and (line + height, column +
    // width), and h and wd are at least 1, so a zero-length side still draws a one-cell stroke.
    int h = std::max(height, 1), wd = std::max(width, 1);
    // Each corner comes from the change of direction between two strokes;
    // the last single cell turns the bottom-right corner.
    if (height != 0) {
        twDisplayLine(w, line + height, column + width, LD_UP, h, c);
        twDisplayLine(w, line, column + width, LD_LEFT, wd, c);
    }
    if (width != 0)
        twDisplayLine(w, line, column, LD_DOWN, h, c);
    twDisplayLine(w, line + height, column, LD_RIGHT, wd, c);
    twDisplayLine(w, line + height, column + width, LD_UP, 1, c);
}

void wndDrawLine(int row, int column, int count, int piece, int attribute) {
    if (wndGui()) {
        // With a front end a line is sent as a box of height 0 and width count; piece is not
        // passed.
        giBox(0, count, row, column, attribute);
        return;
    }
    twDrawLine(currImage(), row, column, count, piece, wndAttr(attribute & 0xFFFF));
}

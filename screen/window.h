// 4GL windows: a stack of named windows whose top is the current window.
// The first screen statement opens the window "screen" over the whole
// screen; OPEN WINDOW pushes a window (or reuses the one of that name),
// CURRENT WINDOW brings one to the top, CLOSE WINDOW removes it. Drawing
// goes to the current window: into its terminal image, or as front-end
// commands when the front end is on. A window's state lives here whatever
// the road.
#pragma once

#include <cstdint>

#include "foundation/obj.h"
#include "foundation/symbol.h"
#include "screen/options.h"
#include "screen/textline.h"

class Wnd;
class Form;

// Errors of the window operations.
constexpr int WND_ERR_LOCKED = -1141;     // an active dialog holds the window
constexpr int WND_ERR_HELP_FILE = -1143;  // OPTIONS HELP FILE: the file is not found
constexpr int WND_ERR_SIZE = -1144;       // the window does not fit on the screen
constexpr int WND_ERR_SCREEN = -1145;     // "screen" cannot be closed while others are open
constexpr int WND_ERR_UNKNOWN = -1147;    // no window of that name
constexpr int WND_ERR_NO_FORM = -1114;    // the current window shows no form

// The attribute word that stands for none given.
constexpr int16_t WND_ATTR_NONE = static_cast<int16_t>(0x8000);

class TovWindow : public PoolCounted<TovWindow> {
public:
    Ident name;
    TovWindow* next = nullptr;  // the window below on the stack
    Wnd* image = nullptr;       // terminal image (null with the front end)
    int options[OPTION_WORDS];  // copy of the option set
    DialogMenu* menu = nullptr;
    Form* form = nullptr;
    Label* labels = nullptr;
    TextLine comment{GiCmd::DisplayComment};
    TextLine message{GiCmd::DisplayMessage};
    WQuery query;
    int16_t attribute = WND_ATTR_NONE;
    int width = 0, height = 0;  // inside size
    int column = 0, line = 0;   // inside's top-left corner on the screen (0-based)
    int border = 0;
    int lockCount = 0;  // while above 0 the window cannot be closed

    explicit TovWindow(const Ident& name);
    ~TovWindow();
    TovWindow(const TovWindow&) = delete;
    TovWindow& operator=(const TovWindow&) = delete;

    // The window of that name on the stack, reset for a new opening (its
    // lock count kept), or a new one pushed on top. *made tells which.
    static TovWindow* newWindow(const char* name, bool* made = nullptr);
    // Moves the window to the top and gives it its geometry and image.
    // 0, or WND_ERR_SIZE when the inside is empty or larger than the
    // screen, or its top-left corner lies outside the screen.
    int wOpen(int line, int column, int height, int width);
    // wOpen as large as the form at the window's form line, then the form
    // displayed.
    int wOpenWithForm(int line, int column, Form* form);
    // Makes the window current.
    void wSelect();
    // Blanks the window and drops its labels, menu and form (the comment
    // and message lines stay).
    void wClear();
    // DISPLAY FORM: the loaded form of that name shown at the form line
    // (screen/formscreen.cpp). 0, or WND_ERR_NO_FORM.
    int wDisplayForm(const char* name, int attribute);
    // Destroys the labels at or below a line.
    void wClearFrom(int line);
    // A window property as text (screen/options.cpp): "name", "x", "y",
    // "width", "height", "border", the lines and keys of OPTIONS; null for
    // any other key. Static result.
    const char* wGetOption(const char* key);
};

// The stack: its top (the current window) and the window "screen".
extern TovWindow* currWindow;
extern TovWindow* windowScreen;

// Every screen builtin calls it first: the first time the screen is
// started (the terminal, or the front end) and the window "screen"
// opened. 0, or the error of the start (the next call tries again).
int windowConnect();
// Creates and opens "screen" over the whole screen.
void openScreen();
// The title of the front end's main window (ScreenTitle); its size is
// Ui::screenLines x Ui::screenColumns.
extern char scrTitle[256];

void windowSelect(TovWindow* w);
// 0, or WND_ERR_UNKNOWN.
int windowCurrent(const char* name);
// A null name does nothing. 0 or WND_ERR_UNKNOWN.
int windowClear(const char* name);
// 0, WND_ERR_UNKNOWN, WND_ERR_LOCKED or WND_ERR_SCREEN; the display follows
// at the next refresh.
int windowClose(const char* name);
// Removes a window that did not open from the stack and destroys it.
void windowDrop(TovWindow* w);
// Brings the display up to date: the error line over the windows, the top
// window over those below (nothing before the screen is connected). 0 or
// a front-end error.
int windowRefresh();
void windowFlush();
void windowLock(TovWindow* w);
void windowUnlock(TovWindow* w);
// Destroys the stack and the loaded forms (program end).
void windowExit();
// Shows everything again (CTRL-R).
void windowRedraw();
// Front end only: the main window's size and title.
void setScreenSize(int lines, int columns);
void setScreenTitle(const char* text);
// Line-mode DISPLAY: the normal terminal, the text and a newline on the
// standard output.
void windowDisplayTerm(const char* text);
// The current window's form: 0, or WND_ERR_NO_FORM with out null.
int windowGetForm(Form*& out);

// Drawing in the current window, at rows and columns of its inside.
// Attribute 0x8000 takes the window's attribute; an invisible attribute
// (0x100) shows the field blank.
void wndDisplayField(int row, int column, int width, int attribute, const char* text, int length);
void wndErase(int row, int count);
void wndClear();
void windowClearToEol(int row, int column);
// Repaints and puts the terminal cursor at a cell of the window.
void wndSetCursor(int row, int column);
// A box over lines line to line + height and columns column to column +
// width.
void wndDrawBox(int height, int width, int line, int column, int attribute);
// count line-drawing pieces (0-10) to the right.
void wndDrawLine(int row, int column, int count, int piece, int attribute);

// The dialogs' part of the windows, filled by the dialogs at start-up
// (dialogsInit): destroy and show again the menu shown in a window, and
// show the key labels again after a front-end redraw.
struct WndDialogOps {
    void (*menuDestroy)(DialogMenu* menu);
    void (*menuDisplay)(DialogMenu* menu);
    void (*keyLabelsRedraw)();
};
extern WndDialogOps wndDialogOps;

// True when the front end carries the screen.
bool wndGui();

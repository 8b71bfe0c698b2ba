// The screen image: what the terminal should show (taskWindow, painted
// from the queued Wnds at each refresh) and what it is known to show
// (shaddowWindow); a refresh sends only the difference. The tw* functions
// are what the rest of the runner calls; each does nothing for a null Wnd.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "terminal/wnd.h"

// A full-screen array of cells, row after row.
class TaskWindow {
public:
    std::vector<uint32_t> cells;
    int lines = 0, columns = 0;

    void resize(int l, int c);
    void taClear();
    uint32_t* row(int y) { return cells.data() + static_cast<size_t>(y) * columns; }
    const uint32_t* row(int y) const { return cells.data() + static_cast<size_t>(y) * columns; }
    uint32_t& at(int y, int x) { return cells[static_cast<size_t>(y) * columns + x]; }
};

extern TaskWindow taskWindow;     // wanted
extern TaskWindow shaddowWindow;  // shown
extern int twMode;                // screen mode (1 from the first repaint to twSetTerm)

// Loads the terminal: 0, or TC_ERR_NOENTRY (-1170) when TERM has no usable
// termcap entry (the TERM value is then the detail of the error).
int twInit();
Wnd* twOpen(int lines, int columns, int line, int column, int border, uint32_t attribute);
void twClose(Wnd* w);
int twDisplay(Wnd* w, int row, int column, int width, uint32_t attribute, const char* text,
              int length);
void twDisplayLine(Wnd* w, int row, int column, int dir, int count, uint32_t attribute);
void twDrawLine(Wnd* w, int row, int column, int count, int piece, uint32_t attribute);
void twErase(Wnd* w, int row, int count);
void twErase(Wnd* w);
void twClearToEol(Wnd* w, int row, int column);
// Puts the terminal cursor at a cell inside the window (n is not used).
void twSetcursor(Wnd* w, int n, int row, int column);
// With a Wnd: queues it at the head of the repaint list (a queued Wnd
// moves there). With null: repaints the screen from the queued Wnds (the
// first queued lies on top) and empties the list.
void twRefresh(Wnd* w);
// Clears the terminal and sends the whole wanted image again.
void twRedraw();
// Enters screen mode (raw mode, ti and ks, a cleared terminal).
void twSetWindow();
// Leaves screen mode and raw mode, the cursor on the last line.
void twSetTerm();
// The terminal restore at exit: twSetTerm.
void twExit();
void twBell();
void twUser(int n);
int twColdim();
int twLindim();
// Appends the shown image to the files of DBSCREENOUT (a character per
// cell) and DBSCREENDUMP (each cell's 4 bytes), a newline per row.
void twDump();

// Brings the terminal from shown to wanted, sending only changed cells,
// and flushes (terminal/refresh.cpp).
void tRefresh(TaskWindow& shown, const TaskWindow& wanted);
// Moves the cursor to (y, x) the cheapest way, shown being what the
// terminal shows (terminal/refresh.cpp).
void tMoveTo(TaskWindow& shown, int y, int x);

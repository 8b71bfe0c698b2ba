// A rectangle of screen cells that a 4GL window draws into: text, fields,
// boxes and lines. Wnds are painted into the wanted screen image when the
// screen is refreshed (terminal/screen.h). Drawing outside a Wnd is
// clipped without error.
#pragma once

#include <cstdint>

class TaskWindow;

// Directions of displayLine.
enum LineDir { LD_LEFT = 0, LD_RIGHT = 1, LD_UP = 2, LD_DOWN = 3 };

class Wnd {
public:
    Wnd* next = nullptr;  // repaint list
    bool queued = false;  // on the repaint list
    uint32_t* cells;      // height x width cells (row after row), blank at first
    int stride;           // cells per row of `cells`
    uint32_t attribute;   // cell attribute bits of the window (its border)
    int border;           // 0 or 1
    int width, height;    // visible size, clipped to the terminal
    int column, line;     // top-left corner on the terminal (0-based)

    // lines x columns at (line, column); a position outside the terminal
    // becomes 0, sizes below 1 count as 1, and the size is clipped to the
    // terminal. Only the visible cells are kept: nothing else is ever
    // drawn or shown.
    Wnd(int lines, int columns, int line, int column, int border, uint32_t attribute);
    ~Wnd();
    Wnd(const Wnd&) = delete;
    Wnd& operator=(const Wnd&) = delete;

    // A field of fieldWidth cells at (row, col): the text's bytes 1-6 become
    // line-graphics pieces, 32-255 characters with the attribute, other
    // bytes blanks; the rest of the field up to the right edge is blanked
    // with the attribute. 1, or 0 when nothing was drawn.
    int displayfield(int row, int col, int fieldWidth, uint32_t attr, const char* text, int length);
    // count pieces (0-10 of "GDEF-I12345") to the right from (row, col).
    void drawLine(int row, int col, int count, int piece, uint32_t attr);
    // A line of count cells in a direction, with a corner at its first cell
    // chosen from the direction of the previous call of the process.
    void displayLine(int row, int col, int direction, int count, uint32_t attr);
    void erase(int row, int count);
    void erase();
    void clearToEol(int row, int col);
    // Paints the border and the cells into a screen image.
    void putimage(TaskWindow& image) const;

    uint32_t* cellAt(int row, int col) { return cells + row * stride + col; }
    bool inside(int row, int col) const {
        return row >= 0 && row < height && col >= 0 && col < width;
    }
};

// Forgets the direction of the previous displayLine (tests).
void wndResetLineDir();

/*
 * Keeps a window's cells row by row, clipped to the physical screen at construction, writes text,
 * line-drawing pieces and blanks into them, and putimage copies them with an optional frame into
 * the screen image. A graphic cell holds a letter instead of a character: putimage uses G, D, F
 * and E for the upper-left, upper-right, bottom-left and bottom-right corners and '-' and 'I' for
 * lines; drawLine pieces 6-10 are digits. displayLine's last direction is shared by every window,
 * so consecutive lines join with a corner until wndResetLineDir.
 */
#include "terminal/wnd.h"

#include <algorithm>

#include "terminal/screen.h"
#include "terminal/termcap.h"

namespace {

// Line-graphics pieces by number.
constexpr char pieceLetters[] = "GDEF-I12345";
constexpr int pieceCount = 11;

int lastDirection = LD_LEFT;

uint32_t blankCell(uint32_t attr) { return CELL_BLANK | attr; }

// The corner that joins a line in direction was to one in direction now,
// or 0.
char corner(int was, int now) {
    switch (was) {
        case LD_LEFT:
            return now == LD_UP ? 'F' : now == LD_DOWN ? 'G' : 0;
        case LD_RIGHT:
            return now == LD_UP ? 'E' : now == LD_DOWN ? 'D' : 0;
        case LD_UP:
            return now == LD_LEFT ? 'D' : now == LD_RIGHT ? 'G' : 0;
        case LD_DOWN:
            return now == LD_LEFT ? 'E' : now == LD_RIGHT ? 'F' : 0;
    }
    return 0;
}

}  // namespace

void wndResetLineDir() { lastDirection = LD_LEFT; }

// Sizes below 1 become 1, a position off the screen becomes 0, and the size is cut to the room
// left: with 80 columns, column 70 and 20 columns give width 10. A border is drawn inside these
// cells.
Wnd::Wnd(int lines, int columns, int ln, int col, int brd, uint32_t attr)
    : attribute(attr), border(brd ? 1 : 0) {
    lines = std::max(lines, 1);
    columns = std::max(columns, 1);
    line = ln < 0 || ln >= tPhylindim ? 0 : ln;
    column = col < 0 || col >= tPhycoldim ? 0 : col;
    height = std::min(lines, tPhylindim - line);
    width = std::min(columns, tPhycoldim - column);
    stride = width;
    cells = new uint32_t[static_cast<size_t>(height) * static_cast<size_t>(width)];
    std::fill(cells, cells + height * width, CELL_BLANK);
}

Wnd::~Wnd() { delete[] cells; }

// Example: in an 80-wide window, col 75 with fieldWidth 10 ends the field at 80, so at most 5
// bytes are written and the rest to 80 is blank. Bytes 1-6 become graphic pieces without attr,
// other control bytes blanks with attr.
int Wnd::displayfield(int row, int col, int fieldWidth, uint32_t attr, const char* text,
                      int length) {
    if (!inside(row, col) || fieldWidth <= 0)
        return 0;
    if (!text || length < 0)
        length = 0;
    attr &= CELL_ATTR;
    int end = std::min(width, col + fieldWidth);  // field end within the window
    length = std::min(length, end - col);
    uint32_t* c = cellAt(row, col);
    static constexpr char fromByte[7] = {0, 'G', 'D', 'E', 'F', '-', 'I'};
    for (int i = 0; i < length; i++) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b >= 1 && b <= 6)
            c[i] = CELL_GRAPHIC | static_cast<uint32_t>(fromByte[b]);
        else if (b >= 32)
            c[i] = b | attr;
        else
            c[i] = blankCell(attr);
    }
    std::fill(c + length, c + (end - col), blankCell(attr));
    return 1;
}

void Wnd::drawLine(int row, int col, int count, int piece, uint32_t attr) {
    if (piece < 0 || piece >= pieceCount || row < 0 || row >= height)
        return;
    uint32_t cell = (attr & CELL_COLOR) | CELL_GRAPHIC | static_cast<uint32_t>(pieceLetters[piece]);
    // Cells before column 0 and from width on are skipped; only the colour of attr is kept.
    for (int i = std::max(col, 0); i < col + count && i < width; i++)
        *cellAt(row, i) = cell;
}

void Wnd::displayLine(int row, int col, int direction, int count, uint32_t attr) {
    if (count < 0 || direction < LD_LEFT || direction > LD_DOWN)
        return;
    bool vertical = direction == LD_UP || direction == LD_DOWN;
    // A count of 0 means one cell going left or up, and the full width or height going right or
    // down, counted from the start cell.
    if (count == 0)
        count = direction == LD_LEFT || direction == LD_UP ? 1 : vertical ? height : width;
    int dy = direction == LD_UP ? -1 : direction == LD_DOWN ? 1 : 0;
    int dx = direction == LD_LEFT ? -1 : direction == LD_RIGHT ? 1 : 0;
    uint32_t base = (attr & CELL_COLOR) | CELL_GRAPHIC;
    // The first cell becomes the corner joining the previous direction to this one: right then
    // down gives D, the upper-right corner; a straight continuation or reversal keeps the plain
    // piece.
    char first = corner(lastDirection, direction);
    char piece = vertical ? 'I' : '-';
    for (int i = 0; i < count; i++) {
        int r = row + i * dy, c = col + i * dx;
        if (!inside(r, c)) {
            if ((dy < 0 && r < 0) || (dy > 0 && r >= height) || (dx < 0 && c < 0) ||
                (dx > 0 && c >= width))
                break;  // gone past the edge: nothing further is inside
            continue;
        }
        *cellAt(r, c) = base | static_cast<uint32_t>(i == 0 && first ? first : piece);
    }
    // Updated even when no cell lay inside the window.
    lastDirection = direction;
}

void Wnd::erase(int row, int count) {
    if (row < 0 || row >= height || count <= 0)
        return;
    // Rows past the bottom are dropped; the fill covers whole rows of stride cells.
    int rows = std::min(count, height - row);
    std::fill(cellAt(row, 0), cellAt(row, 0) + rows * stride, CELL_BLANK);
}

void Wnd::erase() { std::fill(cells, cells + height * stride, CELL_BLANK); }

void Wnd::clearToEol(int row, int col) {
    if (!inside(row, col))
        return;
    std::fill(cellAt(row, col), cellAt(row, 0) + width, CELL_BLANK);
}

// The frame takes the window's own attribute and covers its outermost cells in screen coordinates;
// cell (r, c) appears at row line+border+r and column column+border+c, and only height-2*border
// rows and width-2*border columns of cells appear.
void Wnd::putimage(TaskWindow& image) const {
    uint32_t frame = CELL_GRAPHIC | (attribute & CELL_ATTR);
    if (border) {
        int bottom = line + height - 1, right = column + width - 1;
        for (int x = column; x <= right; x++) {
            image.at(line, x) = frame | '-';
            image.at(bottom, x) = frame | '-';
        }
        for (int y = line; y <= bottom; y++) {
            image.at(y, column) = frame | 'I';
            image.at(y, right) = frame | 'I';
        }
        image.at(line, column) = frame | 'G';
        image.at(line, right) = frame | 'D';
        image.at(bottom, column) = frame | 'F';
        image.at(bottom, right) = frame | 'E';
    }
    // A framed window clipped to one row or column at the screen's edge
    // shows only its frame.
    int rows = height - 2 * border, cols = width - 2 * border;
    if (cols <= 0)
        return;
    for (int r = 0; r < rows; r++)
        std::copy(cells + r * stride, cells + r * stride + cols,
                  &image.at(line + border + r, column + border));
}

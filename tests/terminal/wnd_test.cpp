// Wnds: placement and clipping, fields, lines and corners, erasing, and
// painting into the screen image with a border.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/screen.h"
#include "terminal/termcap.h"
#include "terminal/wnd.h"
#include "termkit.h"

namespace {

class WndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(loadEntry(ansiEntry("", 25, 80)), 0);
        wndResetLineDir();
    }
    void TearDown() override { tcUnload(); }
};

// The characters of a row of cells (graphics pieces as their letters).
std::string text(const uint32_t* cells, int n) {
    std::string s;
    for (int i = 0; i < n; i++)
        s += static_cast<char>(cells[i] & CELL_CHAR);
    return s;
}

TEST_F(WndTest, PlacementAndClipping) {
    struct Case {
        int lines, cols, line, col;
        int height, width, atLine, atCol;
    } cases[] = {
        {10, 30, 2, 5, 10, 30, 2, 5},
        {10, 30, 30, 5, 10, 30, 0, 5},    // line outside the terminal: 0
        {10, 30, 20, 70, 5, 10, 20, 70},  // clipped at the edges
        {0, -3, 0, 0, 1, 1, 0, 0},        // below one: one
        {5000, 5000, -1, 80, 25, 80, 0, 0},
    };
    for (const Case& c : cases) {
        Wnd w(c.lines, c.cols, c.line, c.col, 0, 0);
        EXPECT_EQ(w.height, c.height);
        EXPECT_EQ(w.width, c.width);
        EXPECT_EQ(w.line, c.atLine);
        EXPECT_EQ(w.column, c.atCol);
        EXPECT_EQ(w.cells[w.height * w.width - 1], CELL_BLANK);
    }
    Wnd b(3, 3, 0, 0, 7, 0);
    EXPECT_EQ(b.border, 1);
}

TEST_F(WndTest, Fields) {
    Wnd w(3, 10, 0, 0, 0, 0);
    EXPECT_EQ(w.displayfield(0, 2, 5, CELL_REVERSE | 0x41, "ab\x01\x06\x1fzz", 7), 1);
    const uint32_t* r = w.cellAt(0, 0);
    EXPECT_EQ(r[1], CELL_BLANK);
    EXPECT_EQ(r[2], 'a' | CELL_REVERSE);  // the attribute is masked to its cell bits
    EXPECT_EQ(r[4], CELL_GRAPHIC | 'G');  // byte 1: a piece, without the attribute
    EXPECT_EQ(r[5], CELL_GRAPHIC | 'I');
    EXPECT_EQ(r[6], CELL_BLANK | CELL_REVERSE);  // control byte: blank
    EXPECT_EQ(r[7], CELL_BLANK);                 // the field was 5 wide
    // The rest of the field is blanked with the attribute, up to the edge.
    EXPECT_EQ(w.displayfield(1, 7, 20, CELL_UNDERLINE, "x", 1), 1);
    EXPECT_EQ(text(w.cellAt(1, 0), 10), "       x  ");
    EXPECT_EQ(w.cellAt(1, 0)[9], CELL_BLANK | CELL_UNDERLINE);
    EXPECT_EQ(w.displayfield(2, 0, 3, 0, "abcdef", 6), 1);
    EXPECT_EQ(text(w.cellAt(2, 0), 10), "abc       ");
    EXPECT_EQ(w.displayfield(2, 0, 3, 0, nullptr, 6), 1);
    EXPECT_EQ(text(w.cellAt(2, 0), 10), "          ");
    for (auto [row, col, width] :
         {std::tuple{3, 0, 1}, {0, 10, 1}, {-1, 0, 1}, {0, -1, 1}, {0, 0, 0}})
        EXPECT_EQ(w.displayfield(row, col, width, 0, "q", 1), 0);
}

TEST_F(WndTest, LinesAndCorners) {
    Wnd w(6, 8, 0, 0, 0, 0x300);
    w.drawLine(0, 6, 5, 4, CELL_REVERSE | 0x200);  // clipped at the right edge
    EXPECT_EQ(w.cellAt(0, 6)[0], CELL_GRAPHIC | 0x200 | '-');
    EXPECT_EQ(w.cellAt(0, 5)[0], CELL_BLANK);
    w.drawLine(1, 0, 11, 9, 0);  // pieces by number
    EXPECT_EQ(w.cellAt(1, 0)[0] & CELL_CHAR, '4');
    w.drawLine(1, 0, 1, 11, 0);  // no such piece
    EXPECT_EQ(w.cellAt(1, 0)[0] & CELL_CHAR, '4');
    // Right then down: the down line starts with the corner 'D'.
    w.displayLine(2, 0, LD_RIGHT, 4, 0);
    w.displayLine(2, 3, LD_DOWN, 3, 0);
    EXPECT_EQ(text(w.cellAt(2, 0), 4), "---D");
    EXPECT_EQ(w.cellAt(3, 3)[0] & CELL_CHAR, 'I');
    EXPECT_EQ(w.cellAt(4, 3)[0] & CELL_CHAR, 'I');
    // Down then left: 'E'; left then up: 'F'; up then right: 'G'.
    w.displayLine(5, 3, LD_LEFT, 4, 0);
    EXPECT_EQ(text(w.cellAt(5, 0), 4), "---E");
    w.displayLine(5, 0, LD_UP, 3, 0);
    EXPECT_EQ(w.cellAt(5, 0)[0] & CELL_CHAR, 'F');
    w.displayLine(3, 0, LD_RIGHT, 2, 0);
    EXPECT_EQ(w.cellAt(3, 0)[0] & CELL_CHAR, 'G');
    // Count 0: right and down take the whole width, left and up one cell.
    Wnd v(4, 5, 0, 0, 0, 0);
    v.displayLine(0, 0, LD_RIGHT, 0, 0);
    EXPECT_EQ(text(v.cellAt(0, 0), 5), "-----");
    v.displayLine(3, 4, LD_LEFT, 0, 0);
    EXPECT_EQ(text(v.cellAt(3, 0), 5), "    -");
    v.displayLine(0, 0, LD_UP, -1, 0);  // negative: nothing
    v.displayLine(0, 0, 7, 3, 0);       // no such direction: nothing
}

TEST_F(WndTest, Erasing) {
    Wnd w(4, 5, 0, 0, 0, 0);
    for (int r = 0; r < 4; r++)
        w.displayfield(r, 0, 5, 0, "abcde", 5);
    w.clearToEol(0, 2);
    EXPECT_EQ(text(w.cellAt(0, 0), 5), "ab   ");
    w.erase(2, 9);  // to the bottom
    EXPECT_EQ(text(w.cellAt(1, 0), 5), "abcde");
    EXPECT_EQ(text(w.cellAt(3, 0), 5), "     ");
    w.erase(1, 0);
    w.erase(4, 1);
    w.clearToEol(1, 5);
    EXPECT_EQ(text(w.cellAt(1, 0), 5), "abcde");
    w.erase();
    EXPECT_EQ(text(w.cellAt(1, 0), 5), "     ");
}

// A 10 x 30 window with a border at (2, 5) shows its row 0 from (3, 6).
TEST_F(WndTest, PaintedWithItsBorder) {
    TaskWindow image;
    image.resize(25, 80);
    Wnd w(10, 30, 2, 5, 1, CELL_REVERSE | CELL_GRAPHIC);
    w.displayfield(0, 0, 28, 0, "first", 5);
    w.displayfield(8, 0, 28, 0, "under the border", 16);
    w.putimage(image);
    EXPECT_EQ(text(image.row(2) + 5, 30), "G----------------------------D");
    EXPECT_EQ(image.at(2, 5), CELL_GRAPHIC | CELL_REVERSE | 'G');
    EXPECT_EQ(text(image.row(3) + 5, 8), "Ifirst  ");
    EXPECT_EQ(image.at(3, 34) & CELL_CHAR, 'I');
    EXPECT_EQ(text(image.row(11) + 5, 30), "F----------------------------E");
    EXPECT_EQ(text(image.row(10) + 6, 5), "     ");
    EXPECT_EQ(image.at(12, 5), CELL_BLANK);
    EXPECT_EQ(image.at(2, 4), CELL_BLANK);
}

}  // namespace

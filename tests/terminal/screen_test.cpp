// The screen image and its refresh: what is sent for typical changes, the
// repaint list, screen mode, and the screen dump.
#include <gtest/gtest.h>

#include <string>

#include "terminal/screen.h"
#include "terminal/termcap.h"
#include "terminal/tty.h"
#include "termkit.h"
#include "tests/lib/child.h"

namespace {

class Screen : public ::testing::Test {
protected:
    Wnd* scr = nullptr;
    void SetUp() override {
        ASSERT_EQ(loadEntry(ansiEntry()), 0);
        ASSERT_EQ(twInit(), 0);
        scr = twOpen(24, 80, 0, 0, 0, 0);
        sent([] { twSetWindow(); });
    }
    void TearDown() override {
        sent([] { twSetTerm(); });
        twClose(scr);
        tcUnload();
    }
    std::string show(Wnd* top, Wnd* under = nullptr) {
        return sent([&] {
            twRefresh(top);
            if (under)
                twRefresh(under);
            twRefresh(nullptr);
        });
    }
    void put(Wnd* w, int row, int col, const std::string& t, uint32_t attr = 0, int width = 0) {
        twDisplay(w, row, col, width ? width : static_cast<int>(t.size()), attr, t.c_str(),
                  static_cast<int>(t.size()));
    }
};

bool sameImages(int skipLastCell) {
    for (int y = 0; y < taskWindow.lines; y++)
        for (int x = 0; x < taskWindow.columns; x++) {
            if (skipLastCell && y == taskWindow.lines - 1 && x == taskWindow.columns - 1)
                continue;
            if (taskWindow.at(y, x) != shaddowWindow.at(y, x))
                return false;
        }
    return true;
}

TEST_F(Screen, EnteringAndLeavingScreenMode) {
    sent([] { twSetTerm(); });
    EXPECT_EQ(sent([] { twSetWindow(); }), "<ks><ti><ks>\x1b[H\x1b[2J");
    EXPECT_EQ(twMode, 1);
    EXPECT_EQ(sent([] { twSetWindow(); }), "");
    EXPECT_EQ(sent([] { twSetTerm(); }), "<ke><ke><te>\x1b[24;1H");
    EXPECT_EQ(twMode, 0);
    EXPECT_EQ(ttyRaw, 0);
    EXPECT_EQ(sent([] { twSetTerm(); }), "");
}

TEST_F(Screen, OnlyChangesAreSent) {
    put(scr, 3, 10, "hello");
    EXPECT_EQ(show(scr), "\x1b[4;11Hhello");
    EXPECT_EQ(show(scr), "");  // nothing changed: no byte
    put(scr, 3, 10, "help!");
    EXPECT_EQ(show(scr), "\b\bp!");  // back over two cells
    put(scr, 3, 12, "y");
    EXPECT_EQ(show(scr), "\b\b\by");  // three backspaces are shorter than "\x1b[3D"
    put(scr, 3, 30, "k");
    show(scr);
    put(scr, 3, 8, "w");
    EXPECT_EQ(show(scr), "\x1b[9Gw");   // a column address is shorter
    put(scr, 4, 10, "x");               // one row down
    EXPECT_EQ(show(scr), "\x1b[5d x");  // row address, then one cell again
    put(scr, 4, 14, "z");               // over cells shown with the same attribute
    EXPECT_EQ(show(scr), "   z");
    put(scr, 4, 16, "q", CELL_REVERSE);
    EXPECT_EQ(show(scr), " \x1b[7mq");
    put(scr, 4, 20, "r", CELL_REVERSE);  // the cells between need another attribute
    EXPECT_EQ(show(scr), "\x1b[3Cr");
    EXPECT_TRUE(sameImages(0));
}

TEST_F(Screen, RepeatsErasesAndRowEnds) {
    put(scr, 0, 0, std::string(30, '='));
    EXPECT_EQ(show(scr), "=\x1b[29b");  // the cursor is home after the clear
    put(scr, 1, 0, "abc" + std::string(40, 'x') + "def");
    show(scr);
    put(scr, 1, 0, "abc" + std::string(40, ' ') + "def");
    EXPECT_EQ(show(scr), "\rabc \x1b[39b");  // back by rewriting 3 cells, then a repeat
    put(scr, 1, 0, "ab", 0, 80);             // the rest of the row blank: cleared
    EXPECT_EQ(show(scr), "\rab\x1b[K");
    put(scr, 2, 0, std::string(50, 'x'));
    show(scr);
    put(scr, 2, 0, "y" + std::string(20, ' ') + "y");
    EXPECT_EQ(show(scr), "\ry\x1b[20X\x1b[20Cy");  // blanks erased, moved over
    EXPECT_TRUE(sameImages(0));
}

// After a cell in the last column the cursor may wait to wrap (xn): the
// next motion is absolute.
TEST_F(Screen, AfterTheLastColumnMotionIsAbsolute) {
    put(scr, 5, 78, "ab");
    EXPECT_EQ(show(scr), "\x1b[6;79Hab");
    EXPECT_EQ(curX, -1);
    put(scr, 6, 0, "c");
    EXPECT_EQ(show(scr), "\x1b[7;1Hc");
}

TEST_F(Screen, TheBottomRightCellIsNeverSent) {
    put(scr, 23, 76, "wxyz");
    EXPECT_EQ(show(scr), "\x1b[24;77Hwxy");
    EXPECT_EQ(shaddowWindow.at(23, 79), CELL_BLANK);
    EXPECT_EQ(taskWindow.at(23, 79), uint32_t('z'));
    EXPECT_EQ(show(scr), "");
    EXPECT_TRUE(sameImages(1));
    sent([] { twRedraw(); });
    EXPECT_TRUE(sameImages(1));
    EXPECT_EQ(shaddowWindow.at(23, 78), uint32_t('y'));
}

// Rows of a list, each unlike its neighbours.
std::string listRow(int n) {
    static const char* words[] = {"Smith", "Jones", "Hamburg", "Rotterdam", "paid",
                                  "open",  "12.50", "#4711",   "order",     "stock"};
    std::string s = std::to_string(n * 7919 % 10007);
    for (int i = 0; i < 6; i++)
        s += std::string(" ") + words[(n * 3 + i * 7) % 10];
    return s;
}

TEST_F(Screen, RowsMovedTogetherAreScrolled) {
    auto fill = [&](int first) {
        for (int r = 0; r < 20; r++)
            put(scr, 2 + r, 0, listRow(first + r), 0, 80);
    };
    fill(0);
    show(scr);
    fill(1);
    std::string out = show(scr);
    EXPECT_EQ(out.substr(0, 22), "\x1b[3;22r\x1b[22;1H\n\x1b[1;24r");  // region, scroll, back
    EXPECT_LT(out.size(), 80u);
    EXPECT_TRUE(sameImages(0));
    fill(0);  // moved down: the reverse scroll
    out = show(scr);
    EXPECT_EQ(out.substr(0, 22), "\x1b[3;22r\x1b[3;1H\x1bM\x1b[1;24r");
    EXPECT_TRUE(sameImages(0));
    // Rows that differ in a cell or two are not worth a scroll.
    for (int r = 0; r < 20; r++)
        put(scr, 2 + r, 0, "row " + std::to_string(r) + " of a list", 0, 80);
    show(scr);
    for (int r = 0; r < 20; r++)
        put(scr, 2 + r, 0, "row " + std::to_string(r + 1) + " of a list", 0, 80);
    EXPECT_EQ(show(scr).find("\x1b[3;22r"), std::string::npos);
}

TEST_F(Screen, RepaintListOrderAndLifetimes) {
    Wnd* a = twOpen(5, 10, 2, 2, 0, 0);
    Wnd* b = twOpen(5, 10, 4, 4, 0, 0);
    put(a, 0, 0, "AAAA", 0, 10);
    put(b, 0, 0, "BBBB", 0, 10);
    for (int r = 0; r < 5; r++) {
        put(a, r, 0, "", 0, 10);
        put(b, r, 0, "", 0, 10);
    }
    put(a, 2, 2, "aa");
    put(b, 0, 0, "bb");
    // b queued first lies on top.
    show(b, a);
    EXPECT_EQ(taskWindow.at(4, 4), uint32_t('b'));
    // a queued first lies on top; queuing a window twice (also the tail)
    // neither loops nor changes the order of the rest.
    sent([&] {
        twRefresh(a);
        twRefresh(b);
        twRefresh(b);
        twRefresh(a);
        twRefresh(a);
    });
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, nullptr);
    twClose(a);  // closed while queued
    sent([] { twRefresh(nullptr); });
    EXPECT_EQ(taskWindow.at(4, 4), uint32_t('b'));
    EXPECT_EQ(taskWindow.at(2, 2), CELL_BLANK);
    twClose(b);
    twClose(nullptr);
    twRefresh(nullptr);  // an empty list: a blank screen
}

TEST_F(Screen, CursorInsideAWindow) {
    Wnd* w = twOpen(10, 30, 2, 5, 1, 0);
    EXPECT_EQ(sent([&] { twSetcursor(w, 0, 0, 0); }), "\x1b[4;7H");
    EXPECT_EQ(sent([&] { twSetcursor(w, 0, 0, 3); }), "   ");  // the blanks written again
    EXPECT_EQ(sent([&] { twSetcursor(w, 0, 500, 500); }), "\x1b[24;80H");  // kept on the screen
    twClose(w);
}

// The character of a cell on a terminal of a UTF-8 locale and of the C
// locale: one column each way, as its UTF-8 sequence or as its byte; the
// repeat string, which takes the character as one byte, only for bytes
// that go as they are. The dump keeps the ISO 8859-1 byte.
TEST(ScreenChars, CellsAsTheLocaleWants) {
    auto shown = [](const char* locale) {
        ChildResult r = runChild([&] {
            std::string dir = makeTempDir("dump");
            setenv("DBSCREENOUT", (dir + "/out").c_str(), 1);
            setenv("LC_ALL", locale, 1);
            if (loadEntry(ansiEntry()) != 0 || twInit() != 0)
                std::exit(3);
            Wnd* w = twOpen(24, 80, 0, 0, 0, 0);
            sent([] { twSetWindow(); });
            twDisplay(w, 3, 10, 20, 0, "Situa\xe7\xe3o \x9b!", 11);
            twDisplay(w, 4, 0, 8, 0, "\xe9\xe9\xe9\xe9\xe9\xe9zz", 8);
            std::string bytes = sent([&] {
                twRefresh(w);
                twRefresh(nullptr);
            });
            twDump();
            std::printf("%s|%s", bytes.c_str(),
                        readFile(dir + "/out").substr(3 * 81 + 10, 11).c_str());
            sent([] { twSetTerm(); });
        });
        return r.out;
    };
    EXPECT_EQ(shown("C.UTF-8"),
              "\x1b[4;11HSitua\xc3\xa7\xc3\xa3o ?!\n"
              "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9zz|Situa\xe7\xe3o \x9b!");
    EXPECT_EQ(shown("C"), "\x1b[4;11HSitua\xe7\xe3o \x9b!\n\xe9\x1b[5bzz|Situa\xe7\xe3o \x9b!");
}

TEST(ScreenDump, TextAndCellFiles) {
    ChildResult r = runChild([] {
        std::string dir = makeTempDir("dump");
        setenv("DBSCREENOUT", (dir + "/out").c_str(), 1);
        setenv("DBSCREENDUMP", (dir + "/cells").c_str(), 1);
        if (loadEntry(ansiEntry()) != 0 || twInit() != 0)
            std::exit(3);
        Wnd* w = twOpen(3, 10, 1, 2, 1, 0);
        twDisplay(w, 0, 0, 8, CELL_REVERSE, "hi", 2);
        sent([&] {
            twRefresh(w);
            twRefresh(nullptr);
        });
        twDump();
        twDump();  // appended
        std::string out = readFile(dir + "/out"), cells = readFile(dir + "/cells");
        std::fwrite(out.data(), 1, out.size(), stderr);
        std::printf("%zu %zu|", out.size(), cells.size());
        // Row 2, column 3: 'h' in reverse, little-endian.
        const unsigned char* c =
            reinterpret_cast<const unsigned char*>(cells.data()) + 2 * (80 * 4 + 1) + 3 * 4;
        std::printf("%02x %02x %02x %02x", c[0], c[1], c[2], c[3]);
        sent([] { twSetTerm(); });
    });
    EXPECT_EQ(r.out, "3888 15408|68 10 00 00") << r.err;
    std::string rows = r.err;
    EXPECT_EQ(rows.substr(81, 81), "  G--------D" + std::string(68, ' ') + "\n");
    EXPECT_EQ(rows.substr(162, 81), "  Ihi      I" + std::string(68, ' ') + "\n");
}

}  // namespace

// Capabilities and output: defaults, refusal of terminals that cannot
// show a screen, attributes (with and without ZA), motions, line pieces.
#include <gtest/gtest.h>

#include <string>

#include "runtime/errors.h"
#include "terminal/keys.h"
#include "terminal/screen.h"
#include "terminal/termcap.h"
#include "termkit.h"

namespace {

class Termcap : public ::testing::Test {
protected:
    void TearDown() override {
        tcUnload();
        unsetenv("TERMCAP");
    }
};

TEST_F(Termcap, SizeAndTabDefaultsAndBounds) {
    ASSERT_EQ(loadEntry("t:cm=\\E[%i%d;%dH:cl=\\E[H:"), 0);
    EXPECT_EQ(tPhylindim, 25);
    EXPECT_EQ(tPhycoldim, 80);
    EXPECT_EQ(t_it, 8);
    EXPECT_STREQ(tc.down, "\n");
    EXPECT_STREQ(tc.bl, "\a");
    ASSERT_EQ(loadEntry("t:co#99999:li#0:it#0:cm=x:cl=y:"), 0);
    EXPECT_EQ(tPhycoldim, TC_MAXDIM);
    EXPECT_EQ(tPhylindim, 25);
    EXPECT_EQ(t_it, 8);
    ASSERT_EQ(loadEntry("t:co#132:li#50:it#4:cm=x:cl=y:"), 0);
    EXPECT_EQ(tPhycoldim, 132);
    EXPECT_EQ(tPhylindim, 50);
    EXPECT_EQ(t_it, 4);
}

// A terminal that cannot address the cursor or clear the screen, or no
// TERM at all, is refused, and the error names TERM's value.
TEST_F(Termcap, UnusableTerminalsAreRefused) {
    EXPECT_EQ(loadEntry("t:cm=\\E[%i%d;%dH:li#24:"), -1);  // no cl
    setenv("TERMCAP", "/nonexistent/termcap", 1);
    EXPECT_EQ(loadEntry("/nonexistent", "dumb"), -1);
    EXPECT_EQ(loadEntry("t:cl=x:", nullptr), -1);  // TERM unset
    EXPECT_STREQ(tcTermName(), "");
    std::string e = "t:cl=\\E[H:li#24:";  // no cm
    tcUnload();
    setenv("TERMCAP", (e + "cm@:").c_str(), 1);
    setenv("TERM", "vt52-ish", 1);
    EXPECT_EQ(twInit(), TC_ERR_NOENTRY);
    EXPECT_STREQ(rtsFormMsg(), "vt52-ish");
}

TEST_F(Termcap, LineGlyphs) {
    ASSERT_EQ(loadEntry(ansiEntry()), 0);
    std::string pieces = sent([] {
        for (int p = -1; p <= 11; p++)
            tcDoGraphic(p);
    });
    EXPECT_EQ(pieces, "qxkjmlwvtun");
    ASSERT_EQ(loadEntry(ansiEntry("gb=lmkjq:gt=abcdefg:")), 0);  // gb too short
    EXPECT_EQ(sent([] {
                  for (int p = 0; p <= 10; p++)
                      tcDoGraphic(p);
              }),
              "-|+++++++++");
    EXPECT_EQ(tc.gs, nullptr);
    EXPECT_EQ(sent([] { tcDoSetAttr(0, CELL_GRAPHIC); }), "");  // no mode switch
}

TEST_F(Termcap, AttributesWithoutZA) {
    ASSERT_EQ(loadEntry(ansiEntry()), 0);
    struct Step {
        uint32_t flags;
        std::string out;
    } steps[] = {
        {CELL_REVERSE, "\x1b[7m"},
        {CELL_REVERSE, ""},                          // the same again: nothing
        {CELL_REVERSE | CELL_UNDERLINE, "\x1b[4m"},  // only what is added
        {CELL_UNDERLINE, "\x1b[0m\x1b[4m"},          // something goes off: reset, then set
        {CELL_UNDERLINE | CELL_GRAPHIC, "\x1b(0"},   // graphics alone
        {CELL_UNDERLINE, "\x1b(B"},
        {CELL_BOLD | CELL_HIGHLIGHT | CELL_BLINK, "\x1b[0m\x1b[1m"},  // blink has no string
        {CELL_GRAPHIC, "\x1b[0m\x1b(0"},
        {0, "\x1b(B"},
        {0, ""},
    };
    for (const Step& s : steps)
        EXPECT_EQ(sent([&] { tcDoSetAttr(0x300, s.flags); }), s.out) << std::hex << s.flags;
    EXPECT_EQ(curColor, 0u);  // colours are not shown without ZA
    EXPECT_EQ(tcAttrMask, CELL_FLAGS);
}

// ZA gets p1 the colour (3 for bold and 6 for the second highlight
// without one), p2 reverse, p3 blink, p4 underline.
TEST_F(Termcap, AttributesWithZA) {
    ASSERT_EQ(loadEntry(ansiEntry("ZA=<%p1%d,%p2%d,%p3%d,%p4%d>:")), 0);
    EXPECT_EQ(sent([] { tcDoInit(); }), "<ti><ks><0,0,0,0>");
    struct Step {
        uint32_t colour, flags;
        std::string out;
    } steps[] = {
        {0, CELL_REVERSE | CELL_UNDERLINE, "<0,1,0,1>"},
        {0, CELL_BOLD, "<3,0,0,0>"},
        {0, CELL_HIGHLIGHT | CELL_BOLD, "<6,0,0,0>"},
        {0x500, CELL_BOLD | CELL_BLINK, "<5,0,1,0>"},
        {0x500, CELL_BOLD | CELL_BLINK | CELL_GRAPHIC, "\x1b(0"},
        {0x500, CELL_BOLD | CELL_BLINK | CELL_GRAPHIC, ""},
        {0, 0, "<0,0,0,0>\x1b(B"},
        {0x100, 0, "<1,0,0,0>"},
        {0x200, 0, "<2,0,0,0>"},
        {0x200, CELL_HIGHLIGHT, ""},  // shows the same: p1 is the colour
    };
    for (const Step& s : steps)
        EXPECT_EQ(sent([&] { tcDoSetAttr(s.colour, s.flags); }), s.out) << std::hex << s.flags;
    EXPECT_EQ(sent([] { tcDoResetAttr(); }), "<0,0,0,0>");
    EXPECT_EQ(sent([] { tcDoResetAttr(); }), "");
    EXPECT_EQ(tcAttrMask, CELL_ATTR);
}

// An attribute-off string that also leaves the line-graphics set is
// taken into account: ge is not sent again.
TEST_F(Termcap, ResetThatEndsLineGraphics) {
    ASSERT_EQ(loadEntry(ansiEntry("me=\\E(B\\E[m:")), 0);
    sent([] { tcDoSetAttr(0, CELL_REVERSE | CELL_GRAPHIC); });
    EXPECT_EQ(sent([] { tcDoSetAttr(0, CELL_UNDERLINE); }), "\x1b(B\x1b[m\x1b[4m");
    sent([] { tcDoSetAttr(0, CELL_REVERSE | CELL_GRAPHIC); });
    EXPECT_EQ(sent([] { tcDoResetAttr(); }), "\x1b(B\x1b[m");
}

TEST_F(Termcap, AbsoluteMotion) {
    ASSERT_EQ(loadEntry(ansiEntry()), 0);
    EXPECT_EQ(sent([] { tcDoCursor(4, 9); }), "\x1b[5;10H");
    EXPECT_EQ(sent([] { tcDoCursor(4, 9); }), "");
    EXPECT_EQ(sent([] { tcDoClear(); }), "\x1b[H\x1b[2J");
    EXPECT_EQ(curX, 0);
    EXPECT_EQ(curY, 0);
    // Without ms the attribute goes off before a motion.
    ASSERT_EQ(loadEntry(ansiEntry("ms@:")), 0);
    sent([] { tcDoSetAttr(0, CELL_REVERSE); });
    EXPECT_EQ(sent([] { tcDoCursor(1, 1); }), "\x1b[0m\x1b[2;2H");
}

TEST_F(Termcap, RelativeMotion) {
    ASSERT_EQ(loadEntry(ansiEntry()), 0);
    sent([] { tcDoCursor(2, 3); });
    int again = 0;
    EXPECT_EQ(sent([&] { again = tcGoNearToYX(2, 20, nullptr); }), "\t\t");
    EXPECT_EQ(again, 4);
    EXPECT_EQ(curX, 16);
    sent([] { tcDoCursor(5, 30); });
    EXPECT_EQ(sent([&] { again = tcGoNearToYX(6, 2, nullptr); }), "\n\r");
    EXPECT_EQ(again, 2);
    EXPECT_EQ(sent([&] { again = tcGoNearToYX(6, 0, nullptr); }), "");
    sent([] { tcDoCursor(6, 5); });
    EXPECT_EQ(sent([&] { again = tcGoNearToYX(6, 0, nullptr); }), "\r");
    sent([] { tcDoCursor(6, 5); });
    EXPECT_EQ(sent([&] { again = tcGoNearToYX(6, 7, nullptr); }), "");
    EXPECT_EQ(again, 2);  // no tab stop before the target
    EXPECT_EQ(sent([&] { again = tcGoNearToYX(10, 7, nullptr); }), "\x1b[11;8H");
    curX = -1;  // not known: absolute
    EXPECT_EQ(sent([&] { again = tcGoNearToYX(10, 8, nullptr); }), "\x1b[11;9H");
}

TEST_F(Termcap, ControlStringsAndUserStrings) {
    ASSERT_EQ(loadEntry(ansiEntry("hp=<hp>:rp=<rp>:bl=<bl>:")), 0);
    EXPECT_EQ(sent([] {
                  tcDoUser(0);
                  tcDoUser(1);
                  tcDoUser(2);
                  tcDoBell();
                  tcInitIn();
                  tcResetIn();
              }),
              "<hp><rp><bl><ks><ke>");
    sent([] { tcDoSetAttr(0, CELL_UNDERLINE); });
    EXPECT_EQ(sent([] { tcDoReset(); }), "\x1b[0m<ke><te>");
    EXPECT_EQ(curX, -1);
}

TEST_F(Termcap, KeySequencesComeFromTheEntry) {
    ASSERT_EQ(loadEntry(ansiEntry("kD=\\E[3~:@7=\\E[4~:kf=\\E[6~:")), 0);
    auto seq = [](int code) -> std::string {
        for (const KeyNames* k = keyDef; k->code; k++)
            if (k->code == code)
                return k->sequence ? k->sequence : "<none>";
        return "<no row>";
    };
    EXPECT_EQ(seq(tkFunction(1)), "\x1bOP");
    EXPECT_EQ(seq(TK_UP), "\x1bOA");
    EXPECT_EQ(seq(TK_HOME), "\x1b[1~");
    EXPECT_EQ(seq(TK_END), "\x1b[4~");
    EXPECT_EQ(seq(TK_DELCHR), "\x1b[3~");
    EXPECT_EQ(seq(TK_NEXT), "\x1b[6~");
    EXPECT_EQ(seq(TK_BACKSPACE), "\b");
    EXPECT_EQ(seq(TK_PREV), "<none>");
    EXPECT_EQ(seq(tkFunction(14)), "<none>");  // F14 reads F4, not kD
}

TEST(WndAttr, AttributeWordToCellBits) {
    struct Case {
        int attribute;
        uint32_t cell;
    } cases[] = {
        {0x8000, 0},
        {0, 0},
        {3, 0x300},
        {0x08, CELL_BLINK},
        {0x10 | 6, CELL_REVERSE | 0x600},
        {0x20, CELL_UNDERLINE},
        {0x40, CELL_BOLD},
        {0x80, CELL_HIGHLIGHT},
        {0x8000 | 0x10, CELL_REVERSE},
        {0x100, 0},  // invisible is not a cell bit
    };
    for (const Case& c : cases)
        EXPECT_EQ(wndAttr(c.attribute), c.cell) << std::hex << c.attribute;
}

}  // namespace

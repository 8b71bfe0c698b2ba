// Boxes, lines, the refresh, the shell command, the process id and the text
// quoted for the front end.
#include <gmock/gmock.h>

#include <unistd.h>

#include "screen/extbuiltins.h"
#include "screen/wbuiltins.h"
#include "screenkit.h"

namespace {

// The graphic flag of a cell; the expected cells add to it the colour, where the colour argument 6
// shows as 0x600, and the stroke letter.
constexpr uint32_t G = CELL_GRAPHIC;

class Extensions : public ScreenTest {};

TEST_F(Extensions, BoxCornersComeFromTheStrokes) {
    // A box of 3 lines and 5 columns at line 2, column 3, in blue.
    ASSERT_EQ(call(tov_drawbox, num(3), num(5), num(2), num(3), num(6)), 0);
    EXPECT_EQ(at(1, 2, 5), "G---D");
    EXPECT_EQ(at(2, 2, 5), "I   I");
    EXPECT_EQ(at(3, 2, 5), "F---E");
    EXPECT_EQ(cell(1, 2), G | 0x600 | 'G');
    EXPECT_EQ(cell(3, 6), G | 0x600 | 'E');
    // Whatever the direction of the line drawn before.
    wndResetLineDir();
    sent([] {
        wndDrawLine(10, 0, 3, 4, 0);
        wndDrawBox(1, 1, 10, 10, 0);
        windowRefresh();
    });
    EXPECT_EQ(at(10, 10, 2), "GD");
    EXPECT_EQ(at(11, 10, 2), "FE");
    // Degenerate boxes stay lines.
    sent([] {
        wndDrawBox(0, 4, 15, 0, 0);
        wndDrawBox(3, 0, 15, 20, 0);
        windowRefresh();
    });
    EXPECT_EQ(at(15, 0, 5), "F---E");
    EXPECT_EQ(at(15, 20, 1), "D");
    EXPECT_EQ(at(17, 20, 1), "I");
    EXPECT_EQ(at(18, 20, 1), "E");
}

TEST_F(Extensions, LinesOfEveryKind) {
    struct Case {
        const char* kind;
        int piece;
    } kinds[] = {
        {"", 4},    {"-", 4},  {"--x", 4}, {"|", 5},   {"I", 5},  {"1", 0},  {"6", 5},
        {"11", 10}, {"12", 0}, {"0", 0},   {"abc", 0}, {" 3", 2}, {"-7", 4},
    };
    for (const Case& c : kinds)
        EXPECT_EQ(drawLinePiece(c.kind), c.piece) << '"' << c.kind << '"';
    ASSERT_EQ(call(tov_drawline, num(4), num(2), num(5), Txt("|"), num(0)), 0);
    ASSERT_EQ(call(tov_drawline, num(5), num(2), num(5), Ch(3, "8"), num(0x10)), 0);
    ASSERT_EQ(call(tov_refresh), 0);
    EXPECT_EQ(at(3, 1, 5), "IIIII");
    EXPECT_EQ(at(4, 1, 5), "22222");
    EXPECT_EQ(cell(3, 1), G | 'I');
    // Lines reach no further than the window.
    ASSERT_EQ(call(tov_drawline, num(30), num(-5), num(32000), Txt("-"), num(0)), 0);
    // Column -5 and a length of 32000 are cut to the 80 columns of the row.
    ASSERT_EQ(call(tov_drawline, num(6), num(-5), num(32000), Txt("-"), num(0)), 0);
    ASSERT_EQ(call(tov_refresh), 0);
    EXPECT_EQ(row(5), std::string(80, '-'));
}

TEST_F(Extensions, RefreshBeforeAnyScreenDoesNothing) {
    EXPECT_EQ(sent([] { tov_refresh(0); }), "");
    EXPECT_EQ(currWindow, nullptr);
    EXPECT_TRUE(valueIs(result(tov_getwin_x), nullptr));
    EXPECT_TRUE(valueIs(result(tov_getwin_height), nullptr));
}

TEST_F(Extensions, ShellCommandAndProcessId) {
    // The shell's status comes back as a wait status, so exit 3 reads as 3 * 256, and a failing
    // command raises no exception.
    EXPECT_EQ(call(tov_system, Txt("exit 3")), 3 * 256);
    EXPECT_EQ(exeptionClass, 0);
    EXPECT_EQ(call(tov_system, Txt("true")), 0);
    EXPECT_TRUE(valueIs(result(tov_getpid), std::to_string(getpid()).c_str()));
}

TEST_F(Extensions, TextsQuotedForTheFrontEnd) {
    EXPECT_EQ(strToSend("a\n$b"), "a\\n\\$b");
    EXPECT_EQ(strToSend("\"$,;[\\]{}"), "\\\"\\$\\,\\;\\[\\\\\\]\\{\\}");
    EXPECT_EQ(strToSend("plain text"), "plain text");
    EXPECT_EQ(strToSend(""), "");
    // The output table maps first; what it gives is escaped.
    unsigned char saved = Ui::charTableOut[static_cast<unsigned char>('#')];
    // The table is restored at once so that later texts see their own mapping.
    Ui::charTableOut[static_cast<unsigned char>('#')] = '[';
    EXPECT_EQ(strToSend("#"), "\\[");
    Ui::charTableOut[static_cast<unsigned char>('#')] = saved;
    std::string big(20000, '$');
    // Each '$' becomes two characters: 20000 give 40000, nothing is cut.
    EXPECT_EQ(strToSend(big.c_str()).size(), 40000u);
    EXPECT_TRUE(valueIs(result(tov_strtosend, Txt("x;y")), "x\\;y"));
}

}  // namespace

// OPTIONS: defaults, the window's own lines, reads counted from the
// bottom, the option keys, the OPTIONS builtin and the window options of
// window_F_getoption.
#include <gmock/gmock.h>

#include "screen/extbuiltins.h"
#include "screen/wbuiltins.h"
#include "screenkit.h"

namespace {

// Checks the option values kept by the screen module. It covers zeros before any screen, the
// defaults after connecting, line options bounded to the current window or taken from its
// attribute list, attribute codes ORed within one OPTIONS statement, option keys mapped to
// actions, and the text values of window_F_getoption. options() sends (code, value) pairs to
// rts_optionsSet, and getOption reads one window option by name.
class OptionsTest : public ScreenTest {
protected:
    int options(std::initializer_list<int> pairs) { return call(rts_optionsSet, codes(pairs)); }
    Outcome getOption(const char* key) { return result(window_F_getoption, Txt(key)); }
    int openWindow(const char* name, int height, int width, const Arg& attributes = codes({})) {
        return call(window_F_open, Txt(name), num(2), num(2), num(height), num(width), attributes);
    }
};

TEST_F(OptionsTest, DefaultsAfterTheFirstScreenStatement) {
    // With no window, every option code from 0 to 21 reads 0.
    for (int code = 0; code < 22; code++)
        EXPECT_EQ(optionsGet(code), 0) << "no window yet: " << code;
    // Without a window, formline has no value at all.
    EXPECT_TRUE(valueIs(getOption("formline"), nullptr));
    // The error line needs no screen.
    ASSERT_EQ(options({4, 3}), 0);
    // Setting the error line does not open a screen.
    EXPECT_EQ(currWindow, nullptr);
    ASSERT_EQ(options({4, 0}), 0);  // back to the last line

    // Connecting opens the screen window, after which the defaults below hold.
    ASSERT_EQ(connect(), 0);
    struct Case {
        int code, value;
    } cases[] = {
        {OPT_MESSAGE_LINE, 1},
        {OPT_PROMPT_LINE, 0},
        {OPT_MENU_LINE, 0},
        {OPT_COMMENT_LINE, 22},  // "screen": the second line from the bottom
        {OPT_ERROR_LINE, 23},
        {OPT_FORM_LINE, 2},
        {6, 0},
        {OPT_INSERT_KEY, 3000},
        {OPT_DELETE_KEY, 3001},
        {OPT_NEXT_KEY, 3002},
        {OPT_PREVIOUS_KEY, 3003},
        {OPT_ACCEPT_KEY, 27},
        {OPT_HELP_KEY, 23},
        {OPT_ABORT_KEY, 3},
        {OPT_INPUT_WRAP, 0},
        {OPT_SQL_INTERRUPT, 0},
        {OPT_FIELD_ORDER, 1},
        {OPT_ATTRIBUTE, -0x8000},
        {18, 0},
        {OPT_DISPLAY_ATTRIBUTE, -0x8000},
        {20, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(optionsGet(c.code), c.value) << "code " << c.code;
    // Another window's comment line is its last line.
    ASSERT_EQ(openWindow("w", 10, 30), 0);
    EXPECT_EQ(optionsGet(OPT_COMMENT_LINE), 9);
}

TEST_F(OptionsTest, LinesCountFromTheBottomAndStayInTheWindow) {
    ASSERT_EQ(openWindow("w", 10, 30), 0);
    // OPTIONS MESSAGE LINE LAST (-1 stored) and a line below the window.
    ASSERT_EQ(options({0, 0}), 0);
    EXPECT_EQ(optionsGet(OPT_MESSAGE_LINE), 9);
    ASSERT_EQ(options({0, 16}), 0);
    EXPECT_EQ(optionsGet(OPT_MESSAGE_LINE), 9);
    ASSERT_EQ(options({0, 4}), 0);
    EXPECT_EQ(optionsGet(OPT_MESSAGE_LINE), 3);
    // The error line belongs to the screen, whatever the window.
    EXPECT_EQ(optionsGet(OPT_ERROR_LINE), 23);
    // The window's own lines from OPEN WINDOW's attribute list.
    ASSERT_EQ(openWindow("own", 12, 30, codes({1, 4, 2, 3, 3, 5, 4, 6, 5, 0, 6, 7})), 0);
    EXPECT_EQ(optionsGet(OPT_PROMPT_LINE), 3);
    EXPECT_EQ(optionsGet(OPT_MENU_LINE), 2);
    EXPECT_EQ(optionsGet(OPT_COMMENT_LINE), 4);
    EXPECT_EQ(optionsGet(OPT_FORM_LINE), 2);  // 0 or less gives the default
    EXPECT_EQ(optionsGet(OPT_MESSAGE_LINE), 6);
    EXPECT_EQ(*optionWord(currWindow->options, OPT_ERROR_LINE), 5);
    EXPECT_EQ(optionsGet(OPT_ERROR_LINE), 23);  // the error line in use is the global one
}

TEST_F(OptionsTest, AttributesAreOredWithinOneStatement) {
    ASSERT_EQ(connect(), 0);
    // Codes 19 and 20 in one statement both go into the display attribute: 0x10 | 0x20 = 0x30.
    ASSERT_EQ(options({19, 0x10, 20, 0x20}), 0);
    EXPECT_EQ(optionsGet(OPT_DISPLAY_ATTRIBUTE), 0x30);
    // A new statement replaces the value instead of ORing into it, leaving 0x01.
    ASSERT_EQ(options({19, 0x01}), 0);
    EXPECT_EQ(optionsGet(OPT_DISPLAY_ATTRIBUTE), 0x01);
    // Codes 17 and 18 combine the same way into OPT_ATTRIBUTE: 0x08 | 0x40 = 0x48.
    ASSERT_EQ(options({17, 0x08, 18, 0x40}), 0);
    EXPECT_EQ(optionsGet(OPT_ATTRIBUTE), 0x48);
    // Code 6 takes 99 without failing, while codes 14 and 16 set input wrap to 1 and field order
    // to 0.
    ASSERT_EQ(options({6, 99, 14, 1, 16, 0}), 0);
    EXPECT_EQ(optionsGet(OPT_INPUT_WRAP), 1);
    EXPECT_EQ(optionsGet(OPT_FIELD_ORDER), 0);
}

TEST_F(OptionsTest, OptionKeysBecomeActions) {
    ASSERT_EQ(connect(), 0);
    struct Case {
        int key, action;
    } defaults[] = {
        {27, 2016},   {3002, 2005}, {3003, 2006}, {23, 2008}, {3001, 2015},
        {3000, 2014}, {65, 65},     {2000, 2000}, {3, 3},
    };
    // Each default option key maps to its action, and keys without an action, such as 65 and 2000,
    // come back unchanged.
    for (const Case& c : defaults)
        EXPECT_EQ(windowVirtualKey(c.key), c.action) << c.key;
    // One key for accept and next: accept wins.
    ASSERT_EQ(options({11, 3010, 9, 3010}), 0);
    EXPECT_EQ(windowVirtualKey(3010), 2016);
    // Once 27 is no longer the accept key, it passes through unchanged.
    EXPECT_EQ(windowVirtualKey(27), 27);
}

TEST_F(OptionsTest, WindowOptionsAsText) {
    // The text values are 1-based: x and y read 7 and 3 as given, formline reads 3, and
    // commentline reads 10 for this 10-line window.
    ASSERT_EQ(call(window_F_open, Txt("win"), num(3), num(7), num(10), num(40), codes({8, 0})), 0);
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
        {"name", "win"},
        {"x", "7"},
        {"y", "3"},
        {"width", "40"},
        {"height", "10"},
        {"border", "1"},
        {"formline", "3"},
        {"menuline", "1"},
        {"commentline", "10"},
        {"messageline", "2"},
        {"errorline", "24"},
        {"insertkey", "3000"},
        {"deletekey", "3001"},
        {"nextkey", "3002"},
        {"previouskey", "3003"},
        {"acceptkey", "27"},
        {"helpkey", "23"},
        {"abortkey", "3"},
        {"inputwrap", "0"},
        {"sqlinterrupt", "0"},
        {"fieldorder", "1"},
        {"formLine", nullptr},
        {"", nullptr},
        {"promptline", nullptr},
    };
    // Names are case-sensitive. "formLine", an empty name and "promptline" give no value.
    for (const Case& c : cases)
        EXPECT_TRUE(valueIs(getOption(c.key), c.value)) << c.key;
}

TEST_F(OptionsTest, HelpFile) {
    std::string source = dir + "/help.msg";
    std::ofstream(source) << ".1\nfirst help\n";
    std::string cmd = "'" TOV_STAGE_DIR "/bin/tovmkmsg' '" + source + "' '" + dir + "/help.cmg'";
    // Builds help.cmg with the staged message compiler inside dir, the directory that terminal()
    // set as the search path.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Code 21 takes a help file name, which is looked up through that search path.
    EXPECT_EQ(call(rts_optionsSet, Arg{num(21), Txt("help.cmg")}), 0);
    // The missing file fails with WND_ERR_HELP_FILE and raises an error whose message names the
    // file.
    EXPECT_EQ(call(rts_optionsSet, Arg{num(21), Txt("missing.cmg"), num(0), num(5)}),
              WND_ERR_HELP_FILE);
    EXPECT_EQ(exeptionClass, EXC_ERROR);
    EXPECT_THAT(getMessage(), ::testing::HasSubstr("missing.cmg"));
    EXPECT_EQ(currWindow, nullptr) << "the pairs after the failure are dropped";
}

}  // namespace

// HELP texts: opening the help file along the help path, finding a message
// and reading it back line by line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pcode/help.h"
#include "runtime/arghelp.h"
#include "runtime/progenv.h"
#include "runtime/stack.h"
#include "tests/lib/child.h"

// Each test gets its own temporary directory holding a message source and the app.cmg that
// tovmkmsg compiles from it. Message 1 has a tab-filled line and an empty line, message 2 has one
// line, and message 3 has no lines.
class HelpText : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        dir = makeTempDir("help");
        Stack::init();
        writeFile(dir + "/app.msg", ".1\nFirst line\n\ttabbed\tand\n\nlast\n.2\nsingle\n.3\n");
        std::string compile =
            std::string(TOV_STAGE_DIR) + "/bin/tovmkmsg " + dir + "/app.msg " + dir + "/app.cmg";
        // An ASSERT in SetUp ends the test before its body runs, so no test reads a help file that
        // failed to compile.
        ASSERT_EQ(std::system(compile.c_str()), 0);
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

    // Pushes the message number as a short and calls help_F_find with one argument. It then pops
    // the result field, which is 0 when the message is found and -1 when it is not.
    static int find(int n) {
        op_pushVal_short(static_cast<int16_t>(n));
        help_F_find(1);
        Field* f = nullptr;
        op_popArg_FieldP(f);
        return f->the_short();
    }
    // Calls help_F_read with no arguments and copies the popped text into a std::string before the
    // next call can change it.
    static std::string read() {
        help_F_read(0);
        char* text = nullptr;
        op_popArg_charP(text);
        return text;
    }
};

TEST_F(HelpText, FoundAlongTheHelpPath) {
    // The relative name is skipped in the first, missing path entry and found in the second one.
    // An absolute name opens without the path.
    rtsSetSearchPaths(("/nonexistent:" + dir).c_str());
    EXPECT_EQ(Help::helpOpen("app.cmg"), 0);
    EXPECT_EQ(Help::helpOpen((dir + "/app.cmg").c_str()), 0);
    EXPECT_EQ(Help::helpOpen("other.cmg"), -1);
    // With an empty help path, a relative name is found nowhere.
    rtsSetSearchPaths("");
    EXPECT_EQ(Help::helpOpen("app.cmg"), -1);
}

TEST_F(HelpText, LinesWithTabsExpandedAndEmptyLinesAsOneBlank) {
    ASSERT_EQ(Help::helpOpen((dir + "/app.cmg").c_str()), 0);
    EXPECT_EQ(find(1), 0);
    EXPECT_EQ(read(), "First line");
    // Tabs expand to the next multiple of 8. The leading tab becomes 8 spaces, "tabbed" then ends
    // at column 14, and the second tab pads to column 16 with 2 spaces.
    EXPECT_EQ(read(), "        tabbed  and");
    EXPECT_EQ(read(), " ");
    EXPECT_EQ(read(), "last");
    // Past the message's end, each read gives an empty string, again and again.
    EXPECT_EQ(read(), "");
    EXPECT_EQ(read(), "");
    EXPECT_EQ(find(2), 0);
    EXPECT_EQ(read(), "single");
    EXPECT_EQ(find(3), 0);  // an empty message: found, and already at its end
    EXPECT_EQ(read(), "");
    EXPECT_EQ(find(9), -1);
    EXPECT_EQ(read(), "");
    // Every find and read left the value stack as it found it.
    EXPECT_EQ(stDepth(), 0);
}

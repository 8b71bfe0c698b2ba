// The front-end extension builtins: what each sends to a peer on the other
// end of the link, what it reads back, and that none of them does anything
// on the terminal; a screen record's scroll bar.
#include <gmock/gmock.h>

#include <poll.h>

#include <fstream>
#include <sstream>

#include "frontend/answer.h"
#include "frontend/uilink.h"
#include "screen/extbuiltins.h"
#include "screen/febuiltins.h"
#include "screen/wbuiltins.h"
#include "screenkit.h"
#include "terminal/keyval.h"
#include "tests/frontend/peer.h"

namespace {

using ::testing::ElementsAre;

const char* const LIST_FORM = R"(DATABASE formonly
SCREEN
{
[f1  ] [l1]
       [l1]
       [l1]
}
END
ATTRIBUTES
f1 = formonly.f1 TYPE CHAR;
l1 = formonly.l1 TYPE CHAR;
END
INSTRUCTIONS
SCREEN RECORD sl[3] (formonly.l1)
END
)";

// The builtins that read what the last button or scroll-bar answer left.
struct EventCase {
    int (*fn)(int);
    const char* want;
};

class OnTheTerminal : public ScreenTest {};

TEST_F(OnTheTerminal, FrontEndBuiltinsDoNothing) {
    std::string script = dir + "/never.tcl";
    EXPECT_EQ(call(tov_uisendcommand, Txt("exit")), 0);
    EXPECT_EQ(call(tov_uisendsource, Txt(script.c_str())), 0);
    EXPECT_EQ(call(button_F_init), 0);
    EXPECT_EQ(call(button_F_create, Txt("Help"), Txt("f1")), 0);
    EXPECT_EQ(call(tov_setsize, num(120), num(40)), 0);
    EXPECT_EQ(call(tov_settitle, Txt("title")), 0);
    // An empty text, which reads as NULL.
    EXPECT_TRUE(valueIs(result(tov_uiretrieve, Txt("tovScriptVersion")), nullptr));
    EXPECT_EQ(exeptionClass, 0);
    // Not even the screen was started.
    EXPECT_EQ(currWindow, nullptr);
}

TEST_F(OnTheTerminal, LastEventsAsTheAnswersLeftThem) {
    Ui::nextOption = 7;
    Ui::nextICur = 3;
    Ui::nextLine = 11;
    Ui::nextField = "f_name";
    const EventCase cases[] = {
        {tov_scrollbarcurr, "7"},
        {tov_button_x, "3"},
        {tov_button_y, "12"},
        {tov_button_field, "f_name"},
    };
    for (const EventCase& c : cases)
        EXPECT_TRUE(valueIs(result(c.fn), c.want)) << c.want;
    Ui::nextField = nullptr;
    EXPECT_TRUE(valueIs(result(tov_button_field), nullptr));  // empty
    Ui::nextOption = Ui::nextICur = Ui::nextLine = 0;
}

TEST_F(OnTheTerminal, ScrollBarOfAMissingRecordOrForm) {
    ASSERT_EQ(connect(), 0);
    EXPECT_EQ(call(tov_scrollbar, Txt("sl"), num(10), num(0), num(3)), WND_ERR_NO_FORM);
    EXPECT_EQ(exeptionClass, EXC_ERROR);
    compileForm("lists", LIST_FORM);
    ASSERT_EQ(call(rts_formOpen, Txt("lists"), Txt("lists")), 0);
    ASSERT_EQ(call(rts_formDisplay, Txt("lists"), codes({})), 0);
    EXPECT_EQ(call(tov_scrollbar, Txt("nosuch"), num(10), num(0), num(3)), FORM_ERR_NO_RECORD);
    EXPECT_EQ(exeptionClass, EXC_ERROR);
    // On the terminal the bar's numbers are kept for the front end only.
    EXPECT_EQ(call(tov_scrollbar, Txt("sl"), num(10), num(4), num(3)), 0);
    EXPECT_EQ(exeptionClass, 0);
    ScreenRecord* r = nullptr;
    ASSERT_EQ(currWindow->form->lookupSR(r, Ident("sl")), 0);
    EXPECT_EQ(r->scrollTotal, 10);
    EXPECT_EQ(r->scrollShown, 3);
    EXPECT_EQ(r->scrollOffset, 4);
}

class OnTheFrontEnd : public WithPeer<ScreenTest> {
protected:
    void SetUp() override {
        WithPeer::SetUp();
        KeyVal::init();
    }
    // Whether the runner's output has reached the peer without a flush.
    bool arrived() {
        pollfd p{peer.peerEnd, POLLIN, 0};
        return poll(&p, 1, 0) == 1;
    }
    std::string script(const std::string& name, const std::string& text) {
        std::string path = dir + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(OnTheFrontEnd, CommandsRunCaught) {
    // The first front-end builtin shows the screen.
    ASSERT_EQ(call(tov_uisendcommand, Txt("set a [expr {1 + 1}]")), 0);
    EXPECT_THAT(sentLines(), ElementsAre("WindowOpen screen 0 0 25 80 0 White 0 0 0 0",
                                         "catch { set a [expr {1 + 1}] }"));
    // A long command grows the line; it is never cut.
    std::string big(10000, 'x');
    ASSERT_EQ(call(tov_uisendcommand, Txt(keep("puts " + big))), 0);
    EXPECT_THAT(sentLines(), ElementsAre("catch { puts " + big + " }"));
}

TEST_F(OnTheFrontEnd, ScriptsGoOncePerFrontEnd) {
    ASSERT_EQ(connect(), 0);
    peer.sent();
    std::string path = script("ext.tcl", "# a comment\nproc p {} {\n  set a 1\n}\n");
    peer.answer("retrieve 0\n");
    ASSERT_EQ(call(tov_uisendsource, Txt(path.c_str())), 0);
    EXPECT_THAT(sentLines(), ElementsAre("Retrieve 4711 ext.tcl_loaded", "set ext.tcl_loaded 1",
                                         "proc p {} {;  set a 1;}"));
    // The front end has it: only the question goes.
    peer.answer("retrieve 1\n");
    ASSERT_EQ(call(tov_uisendsource, Txt(path.c_str())), 0);
    EXPECT_THAT(sentLines(), ElementsAre("Retrieve 4711 ext.tcl_loaded"));
    // A file name that Tcl would read as syntax stays one word.
    std::string odd = script("a b;[x].tcl", "set z 1\n");
    peer.answer("retrieve\n");
    ASSERT_EQ(call(tov_uisendsource, Txt(odd.c_str())), 0);
    EXPECT_THAT(sentLines(), ElementsAre("Retrieve 4711 a\\ b\\;\\[x\\].tcl_loaded",
                                         "set a\\ b\\;\\[x\\].tcl_loaded 1", "set z 1;"));
    EXPECT_EQ(sourceLoadedName("/some/dir/lib.tcl"), "lib.tcl_loaded");
    EXPECT_EQ(sourceLoadedName("plain"), "plain_loaded");
}

TEST_F(OnTheFrontEnd, ButtonsFromTheirTemplates) {
    ASSERT_EQ(connect(), 0);
    peer.sent();
    ASSERT_EQ(call(button_F_init), 0);
    EXPECT_TRUE(arrived()) << "flushed at once";
    EXPECT_THAT(sentLines(), ElementsAre("ButtonFrameCreate"));
    // A key of the table by its front-end name, another by the name given;
    // the label a quoted text.
    ASSERT_EQ(call(button_F_create, Txt("Help me"), Txt("f1")), 0);
    EXPECT_TRUE(arrived()) << "flushed at once";
    ASSERT_EQ(call(button_F_create, Txt("Pay $1; [now]"), Txt("my key")), 0);
    ASSERT_EQ(call(button_F_create, Txt(""), Txt("escape")), 0);
    EXPECT_THAT(sentLines(), ElementsAre("ButtonCreate F1 \"Help me\"",
                                         "ButtonCreate my\\ key \"Pay \\$1\\; \\[now\\]\"",
                                         "ButtonCreate Escape \"\""));
    EXPECT_EQ(exeptionClass, 0);
    // Codes of the template are dropped by init, expanded by create.
    std::string saved = giGetCap(GiCmd::ButtonFrameCreate);
    giSetCap(GiCmd::ButtonFrameCreate, "ButtonFrameCreate %n%l 100%");
    ASSERT_EQ(call(button_F_init), 0);
    giSetCap(GiCmd::ButtonFrameCreate, saved.c_str());
    EXPECT_THAT(sentLines(), ElementsAre("ButtonFrameCreate  100"));
}

TEST_F(OnTheFrontEnd, VariablesReadBack) {
    // Other answers that come first wait for the dialogs.
    peer.answer("key F1\nretrieve two words\n");
    EXPECT_TRUE(valueIs(result(tov_uiretrieve, Txt("tovScriptVersion")), "two words"));
    std::vector<std::string> shown = sentLines();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Retrieve 4711 tovScriptVersion");
    peer.answer("error no such variable\n");
    EXPECT_TRUE(valueIs(result(tov_uiretrieve, Txt("nosuch")), nullptr));  // empty
    EXPECT_THAT(sentLines(), ElementsAre("Retrieve 4711 nosuch"));
    EXPECT_EQ(ifRead(0), static_cast<int>(UiAnswer::Key));
    EXPECT_STREQ(Ui::uiAnswerValue, "F1");
}

TEST_F(OnTheFrontEnd, SizeAndTitleOfTheMainWindow) {
    ASSERT_EQ(call(tov_settitle, Txt("Orders $1")), 0);
    ASSERT_EQ(call(tov_setsize, num(100), num(30)), 0);  // width, height
    std::vector<std::string> shown = sentLines();
    EXPECT_THAT(shown, ::testing::Contains("ScreenTitle \"Orders \\$1\""));
    EXPECT_THAT(shown, ::testing::Contains("ScreenSize 30 100"));
    EXPECT_EQ(Ui::screenLines, 30);
    EXPECT_EQ(Ui::screenColumns, 100);
    EXPECT_EQ(windowScreen->height, 30);
    EXPECT_EQ(windowScreen->width, 100);
}

TEST_F(OnTheFrontEnd, ScrollBarOfARecord) {
    compileForm("lists", LIST_FORM);
    ASSERT_EQ(call(rts_formOpen, Txt("lists"), Txt("lists")), 0);
    ASSERT_EQ(call(rts_formDisplay, Txt("lists"), codes({})), 0);
    peer.sent();
    // Total, offset, shown rows as the program gives them.
    ASSERT_EQ(call(tov_scrollbar, Txt("sl"), num(10), num(4), num(3)), 0);
    ASSERT_EQ(call(tov_scrollbar, Txt("sl"), num(10), num(6), num(3)), 0);
    ASSERT_EQ(call(tov_scrollbar, Txt("sl"), num(0), num(0), num(0)), 0);
    EXPECT_THAT(sentLines(),
                ElementsAre("ScrollBarCreate sl listbox 2 8 3 10", "ScrollBarConfigure sl 10 3 4",
                            "ScrollBarConfigure sl 10 3 6", "ScrollBarDestroy sl"));
    EXPECT_EQ(call(tov_scrollbar, Txt("nosuch"), num(10), num(0), num(3)), FORM_ERR_NO_RECORD);
    EXPECT_EQ(exeptionClass, EXC_ERROR);
    EXPECT_THAT(sentLines(), ElementsAre());
}

}  // namespace

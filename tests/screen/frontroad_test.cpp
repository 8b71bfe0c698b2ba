// The front-end road: the same window, text and form operations as front-end
// command lines, read by a peer on the other end of the link.
#include <gmock/gmock.h>

#include "foundation/res.h"
#include "screen/extbuiltins.h"
#include "screen/wbuiltins.h"
#include "screenkit.h"
#include "tests/frontend/peer.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Drives the window, text and form builtins with a peer playing the front end, and checks the
// exact command lines sent over the link. Each test calls builtins through call or open, then
// reads sentLines(), which returns only the lines sent since the previous read. A bare sentLines()
// call therefore throws away earlier output, such as the screen window's opening, before the lines
// that matter. Line and column arguments are 1-based, while the command lines carry 0-based
// values. TearDown resets the error-line row resource to 0 before the peer fixture tears down, so
// a test that raises it does not affect the next one.
class FrontRoad : public WithPeer<ScreenTest> {
protected:
    void TearDown() override {
        errorRows(0);
        WithPeer::TearDown();
    }
    // Loads the tovrun.error.line.number resource as text. With 0 a multi-line error stays on one
    // row, and with 2 each line gets its own row, as ErrorLine shows.
    static void errorRows(int n) {
        std::string text = "tovrun.error.line.number=" + std::to_string(n) + "\n";
        Res::resLoadText(text.c_str(), text.size());
    }
    // Passes 1-based line and column, height, width and an optional list of (code, value)
    // attribute pairs to window_F_open. Returns the status left behind, 0 on success or
    // WND_ERR_SIZE.
    int open(const char* name, int line, int column, int height, int width,
             const Arg& attributes = codes({})) {
        return call(window_F_open, Txt(name), num(line), num(column), num(height), num(width),
                    attributes);
    }
};

TEST_F(FrontRoad, WindowCommands) {
    ASSERT_EQ(open("w", 3, 5, 10, 30, codes({8, 0, 7, 0x13})), 0);
    EXPECT_THAT(sentLines(), ElementsAre("WindowOpen screen 0 0 25 80 0 White 0 0 0 0",
                                         "WindowOpen w 2 4 10 30 1 Red 1 9 24 2"));
    ASSERT_EQ(open("v", 1, 1, 25, 80), 0);  // the whole front-end screen
    ASSERT_EQ(call(window_F_current, Txt("w")), 0);
    ASSERT_EQ(call(window_F_current, Txt("w")), 0);  // already current: nothing
    ASSERT_EQ(call(window_F_clear, Txt("v")), 0);
    // The second window_F_current on w sends nothing, so only one WindowSelect appears between v's
    // opening and its clear.
    EXPECT_THAT(sentLines(), ElementsAre("WindowOpen v 0 0 25 80 0 White 1 24 24 2",
                                         "WindowSelect w", "WindowClear v"));
    // Opened again: closed first, then opened on top.
    ASSERT_EQ(open("v", 2, 2, 3, 3), 0);
    // Closing v sends WindowClose and then reselects w, the window that was current before v.
    ASSERT_EQ(call(window_F_close, Txt("v")), 0);
    EXPECT_THAT(sentLines(), ElementsAre("WindowClose v", "WindowOpen v 1 1 3 3 0 White 1 2 24 2",
                                         "WindowClose v", "WindowSelect w"));
    // Height 26 exceeds the front end's 25 lines and width 81 its 80 columns, so both are refused
    // before anything is sent.
    EXPECT_EQ(open("big", 1, 1, 26, 10), WND_ERR_SIZE);
    EXPECT_EQ(open("big", 1, 1, 10, 81), WND_ERR_SIZE);
    // A position off the front end's screen reaches the front end neither.
    EXPECT_EQ(open("off", -5, -5, 5, 5), WND_ERR_SIZE);
    EXPECT_EQ(open("off", 26, 1, 5, 5), WND_ERR_SIZE);
    EXPECT_EQ(open("off", 1, 81, 5, 5), WND_ERR_SIZE);
    // None of the five refused opens reached the peer.
    EXPECT_THAT(sentLines(), ElementsAre());
    // Under the front end, the current window is expected to hold no local image.
    EXPECT_EQ(currWindow->image, nullptr);
}

TEST_F(FrontRoad, TextsLinesAndBoxes) {
    ASSERT_EQ(open("w", 2, 2, 10, 40), 0);
    // Drops the two WindowOpen lines, so only the text commands are compared.
    sentLines();
    ASSERT_EQ(call(rts_displayAt, Arg{Txt("hi $x")}, num(2), num(3), codes({3, 0x14})), 0);
    // The trailing empty text adds ClearToEol at row 3, column 1, just past the single character
    // "a".
    ASSERT_EQ(call(rts_displayAt, Arg{Txt("a"), Txt("")}, num(4), num(1), codes({})), 0);
    ASSERT_EQ(call(rts_message, Arg{Txt("note")}, codes({})), 0);
    // windowDisplayComment is called directly rather than through a builtin. Its line lands on row
    // 9, the last line of the 10-line window.
    sent([] { windowDisplayComment("a comment"); });
    ASSERT_EQ(call(tov_drawbox, num(3), num(5), num(2), num(3), num(6)), 0);
    // tov_drawline is expected to go out as a DisplayBox too, here in Yellow.
    ASSERT_EQ(call(tov_drawline, num(7), num(1), num(9), Txt("-"), num(1)), 0);
    EXPECT_THAT(sentLines(), ElementsAre("DisplayAt 1 2 \"hi \\$x\" Cyan 0 1 0 0 0 1",
                                         "DisplayAt 3 0 \"a\"       ", "ClearToEol 3 1",
                                         "DisplayMessage 1 \"note\"       ",
                                         "DisplayComment 9 \"a comment\" White 0 0 0 0 0 0",
                                         "DisplayBox 1 2 2 4 Blue", "DisplayBox 6 0 0 9 Yellow"));
}

TEST_F(FrontRoad, ErrorLine) {
    // Connecting sends the screen window's opening lines, which the next sentLines() drops.
    ASSERT_EQ(connect(), 0);
    sentLines();
    // With the row count at 0, the newline becomes a blank, giving a single DisplayError "one
    // two".
    ASSERT_EQ(call(rts_error, Arg{Txt("one\ntwo")}, codes({})), 0);
    errorRows(2);
    // With two rows, the trailing newline adds no empty row: only "one" and "two" are sent, at
    // rows 0 and 1.
    ASSERT_EQ(call(rts_error, Arg{Txt("one\ntwo\n")}, codes({})), 0);
    // Three lines still give three DisplayError commands, at rows 0, 1 and 2, even though the
    // count is 2.
    ASSERT_EQ(call(rts_error, Arg{Txt("a\nb\nc")}, codes({})), 0);
    // An empty text sends no DisplayError, so the next expected line is ErrorDestroy.
    ASSERT_EQ(call(rts_error, Arg{Txt("")}, codes({})), 0);
    // Removing the error line that is shown sends ErrorDestroy.
    sent([] { windowCloseError(); });
    sent([] { windowCloseError(); });  // nothing shown: nothing sent
    EXPECT_THAT(sentLines(),
                ElementsAre("DisplayError 24 0 \"one two\" White 0 1 0 0 0 1",
                            "DisplayError 24 0 \"one\" White 0 1 0 0 0 1",
                            "DisplayError 24 1 \"two\" White 0 1 0 0 0 1",
                            "DisplayError 24 0 \"a\" White 0 1 0 0 0 1",
                            "DisplayError 24 1 \"b\" White 0 1 0 0 0 1",
                            "DisplayError 24 2 \"c\" White 0 1 0 0 0 1", "ErrorDestroy"));
}

// A form with plain labels, a "---" run that is drawn as a line, a one-line field f1, and three
// stacked l1 fields bound to the screen record sl. Used by the label, list-box and scroll-bar
// tests.
const char* const LABELS_FORM = R"(DATABASE formonly
SCREEN
{
abcd  efghi   j
a --- b
  two blanks first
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

TEST_F(FrontRoad, FormsAsLabelsLinesAndFields) {
    compileForm("labels", LABELS_FORM);
    ASSERT_EQ(call(rts_formOpen, Txt("labels"), Txt("labels")), 0);
    // With no window opened, the screen window comes first. Every label is its own DisplayLabel:
    // "a --- b" splits into "a ", a DisplayLine of length 3 at column 2, and " b". f1 becomes an
    // Entry, and the three l1 rows become one three-row List with an empty ListSet per row.
    ASSERT_EQ(call(rts_formDisplay, Txt("labels"), codes({})), 0);
    EXPECT_THAT(sentLines(),
                ElementsAre("WindowOpen screen 0 0 25 80 0 White 0 0 0 0",
                            "FormDisplay labels 0 2 18 6 0 \"\"",
                            "DisplayLabel 2 0 \"abcd\"       ", "DisplayLabel 2 6 \"efghi\"       ",
                            "DisplayLabel 2 14 \"j\"       ", "DisplayLabel 3 0 \"a \"       ",
                            "DisplayLine 3 2 3", "DisplayLabel 3 5 \" b\"       ",
                            "DisplayLabel 4 2 \"two blanks first\"       ",
                            "EntryCreate f1_5 5 1 4 Entry White 0 0 0 0 0 0 \\  \\  \\ ",
                            "ListCreate l1_5 5 8 2 3 List White 0 0 0 0 0 0", "ListSet l1_5 0 \"\"",
                            "ListSet l1_5 1 \"\"", "ListSet l1_5 2 \"\""));
    // The fields come from the current window's form, so the sf functions can be driven directly
    // inside sent().
    ScreenField& f1 = *listFind(currWindow->form->screenFields, Ident("f1"));
    ScreenField& l1 = *listFind(currWindow->form->screenFields, Ident("l1"));
    sent([&] {
        sfBufferSet(f1, "abc", 0);
        sfBufferSet(f1, "abc", 0);  // unchanged: nothing
        // While attribute 0x100 is set, the configuration flag is on and a new buffer text goes
        // out as "". After 0x8000 resets the configuration, the held "hidden" is sent.
        sfSetAttribute(f1, 0x100, 0);
        sfBufferSet(f1, "hidden", 0);
        sfSetAttribute(f1, 0x8000, 0);
        sfSetHighlight(f1, 0);
        // Row index 1 of the list becomes ListSet row 1. Attribute 0x10 on row 2 selects that row,
        // while 0x20 on row 1 sends nothing.
        sfBufferSet(l1, "row1", 1);
        sfSetAttribute(l1, 0x10, 2);
        sfSetAttribute(l1, 0x20, 1);  // a list box takes only reverse
        // Scrolling by 5 is expected as ListScroll l1_5 3.
        sfScroll(l1, 5);
    });
    EXPECT_THAT(sentLines(),
                ElementsAre("EntrySet f1_5 \"abc\"", "EntryConfigure f1_5 White 0 0 0 1 0 0",
                            "EntrySet f1_5 \"\"", "EntryConfigure f1_5 White 0 0 0 0 0 0",
                            "EntrySet f1_5 \"hidden\"", "EntrySelect f1_5 Active",
                            "ListSet l1_5 1 \"row1\"", "ListSelect l1_5 2", "ListScroll l1_5 3"));
    // Row 2 of l1 was never written, so its buffer reads empty.
    EXPECT_STREQ(sfBufferGet(l1, 2), "");
    // Clearing f1 through the builtin sends one EntrySet with an empty string.
    ASSERT_EQ(call(rts_formFieldClear, Arg{Txt("f1")}), 0);
    EXPECT_THAT(sentLines(), ElementsAre("EntrySet f1_5 \"\""));
}

TEST_F(FrontRoad, ListBoxesOnlyWhereTheyFit) {
    compileForm("nolist", R"(DATABASE formonly
SCREEN
{
[a ] [b ] [c ]
[a ]      [c ]
     [b ]
}
END
ATTRIBUTES
a = formonly.a TYPE CHAR, OPTIONS = "-x -nolist";
b = formonly.b TYPE CHAR;
c = formonly.c TYPE CHAR;
END
)");
    ASSERT_EQ(call(rts_formOpen, Txt("nolist"), Txt("nolist")), 0);
    Form* f = listFind(forms, Ident("nolist"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(listFind(f->screenFields, Ident("a"))->listMode, 0) << "-nolist";
    EXPECT_EQ(listFind(f->screenFields, Ident("b"))->listMode, 0) << "not on consecutive lines";
    EXPECT_EQ(listFind(f->screenFields, Ident("c"))->listMode, 1);
    EXPECT_EQ(listFind(f->screenFields, Ident("c"))->widget, Ident("List"));
}

TEST_F(FrontRoad, ScrollBars) {
    compileForm("labels", LABELS_FORM);
    ASSERT_EQ(call(rts_formOpen, Txt("labels"), Txt("labels")), 0);
    ASSERT_EQ(call(rts_formDisplay, Txt("labels"), codes({})), 0);
    sentLines();
    ScreenRecord* found = nullptr;
    ASSERT_EQ(currWindow->form->lookupSR(found, Ident("sl")), 0);
    ScreenRecord& r = *found;
    sent([&] {
        srSetSB(r, 0, 3, 0);  // no bar: nothing
        // The first call with a total of 10 creates the bar at the list's place (row 5, column 8,
        // 3 rows) and then configures it.
        srSetSB(r, 10, 3, 0);
        // With the bar present, a changed last argument only reconfigures it.
        srSetSB(r, 10, 3, 4);
        // All zeros with an existing bar destroy it.
        srSetSB(r, 0, 0, 0);
    });
    EXPECT_THAT(sentLines(),
                ElementsAre("ScrollBarCreate sl listbox 5 8 3 10", "ScrollBarConfigure sl 10 3 0",
                            "ScrollBarConfigure sl 10 3 4", "ScrollBarDestroy sl"));
}

TEST_F(FrontRoad, FormScreensAreSelected) {
    // Two SCREEN sections make two form screens, and only the second carries a title.
    compileForm("two",
                "DATABASE formonly\nSCREEN\n{\none [p1]\n}\nSCREEN TITLE \"second\"\n"
                "{\ntwo [p2]\n}\nEND\nATTRIBUTES\np1 = formonly.p1 TYPE CHAR;\n"
                "p2 = formonly.p2 TYPE CHAR;\nEND\n");
    ASSERT_EQ(call(rts_formOpen, Txt("two"), Txt("two")), 0);
    ASSERT_EQ(call(rts_formDisplay, Txt("two"), codes({})), 0);
    std::vector<std::string> shown = sentLines();
    EXPECT_THAT(shown, ::testing::Contains("FormDisplay two 0 2 8 1 1 \"\""));
    EXPECT_THAT(shown, ::testing::Contains("FormDisplay two 1 2 8 1 1 \"second\""));
    // Displaying the form leaves screen 0 selected.
    EXPECT_THAT(shown, ::testing::Contains("FormSelect 0"));
    ScreenField& p1 = *listFind(currWindow->form->screenFields, Ident("p1"));
    ScreenField& p2 = *listFind(currWindow->form->screenFields, Ident("p2"));
    // Each field write is preceded by a FormSelect of its screen, even the first write to p1 on
    // the already shown screen 0. The two writes to p2 share one FormSelect 1.
    sent([&] {
        sfBufferSet(p1, "x", 0);
        sfBufferSet(p2, "y", 0);
        sfBufferSet(p2, "z", 0);
    });
    EXPECT_THAT(sentLines(), ElementsAre("FormSelect 0", "EntrySet p1_2 \"x\"", "FormSelect 1",
                                         "EntrySet p2_2 \"y\"", "EntrySet p2_2 \"z\""));
}

TEST_F(FrontRoad, RedrawAndScreenSize) {
    compileForm("labels", LABELS_FORM);
    ASSERT_EQ(open("w", 2, 2, 12, 40), 0);
    ASSERT_EQ(call(rts_formOpen, Txt("labels"), Txt("labels")), 0);
    ASSERT_EQ(call(rts_formDisplay, Txt("labels"), codes({})), 0);
    ASSERT_EQ(call(rts_displayAt, Arg{Txt("label")}, num(1), num(1), codes({})), 0);
    ASSERT_EQ(call(rts_message, Arg{Txt("msg")}, codes({})), 0);
    sent([] { setScreenTitle("My title"); });
    sentLines();
    // Width 100 does not fit the front end's 80 columns.
    EXPECT_EQ(open("wide", 1, 1, 10, 100), WND_ERR_SIZE);
    // A new front-end size triggers a full redraw, in this order: ScreenSize, the task, the title,
    // every window, the form and message, and finally the label.
    sent([] { setScreenSize(40, 120); });
    std::vector<std::string> redraw = sentLines();
    ASSERT_GE(redraw.size(), 6u);
    EXPECT_EQ(redraw[0], "ScreenSize 40 120");
    EXPECT_THAT(redraw[1], HasSubstr("TaskOpen 4711 12"));
    EXPECT_EQ(redraw[2], "ScreenTitle \"My title\"");
    // The screen window is resent at the new 40x120 size, and w keeps its own place and size.
    EXPECT_EQ(redraw[3], "WindowOpen screen 0 0 40 120 0 White 1 38 39 2");
    EXPECT_EQ(redraw[4], "WindowOpen w 1 1 12 40 0 White 1 11 39 2");
    EXPECT_THAT(redraw, ::testing::Contains("FormDisplay labels 0 2 18 6 0 \"\""));
    EXPECT_THAT(redraw, ::testing::Contains("DisplayMessage 1 \"msg\"       "));
    EXPECT_EQ(redraw.back(), "DisplayAt 0 0 \"label\"       ");
    // The redraw flag is cleared once the redraw has been sent.
    EXPECT_EQ(Ui::reDraw, 0);
    // After the resize, the 100-column window fits.
    EXPECT_EQ(open("wide", 1, 1, 10, 100), 0);
}

}  // namespace

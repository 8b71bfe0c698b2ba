// The comment and message lines, DISPLAY ... AT labels, the error line and
// line-mode DISPLAY.
#include <gmock/gmock.h>

#include <cstring>

#include "foundation/res.h"
#include "screen/extbuiltins.h"
#include "screen/wbuiltins.h"
#include "screenkit.h"

namespace {

using ::testing::HasSubstr;

// Tests the text lines drawn into the local screen image. It covers message and comment lines
// placed inside the current window, DISPLAY AT labels that replace one another by position, labels
// removed by DISPLAY FORM, the error line with its configurable row count, and line-mode DISPLAY
// in a child process. Builtins take 1-based positions, while row, at and cell read the image
// 0-based. TearDown puts the error-row resource back to 0.
class TextLines : public ScreenTest {
protected:
    void TearDown() override {
        errorRows(0);
        ScreenTest::TearDown();
    }
    static void errorRows(int n) {
        std::string text = "tovrun.error.line.number=" + std::to_string(n) + "\n";
        Res::resLoadText(text.c_str(), text.size());
    }
    // Windows always start at column 1, so screen columns match window columns.
    int openWindow(const char* name, int line, int height, int width) {
        return call(window_F_open, Txt(name), num(line), num(1), num(height), num(width),
                    codes({}));
    }
    int message(const char* text, const Arg& attributes = codes({})) {
        return call(rts_message, Arg{Txt(text)}, attributes);
    }
    int error(const char* text, const Arg& attributes = codes({})) {
        return call(rts_error, Arg{Txt(text)}, attributes);
    }
    int displayAt(const Arg& values, int line, int column) {
        return call(rts_displayAt, values, num(line), num(column), codes({}));
    }
};

TEST_F(TextLines, MessageLineWithinTheWindow) {
    ASSERT_EQ(openWindow("w", 5, 10, 40), 0);
    ASSERT_EQ(message("first message"), 0);
    EXPECT_EQ(at(5, 0, 20), "first message       ");  // line 2 of the window
    ASSERT_EQ(message("short"), 0);
    EXPECT_EQ(at(5, 0, 20), "short               ");  // the line is blanked first
    ASSERT_EQ(call(rts_optionsSet, codes({0, 30})), 0);
    ASSERT_EQ(message("at the bottom", codes({3, 0x10})), 0);
    EXPECT_EQ(at(13, 0, 13), "at the bottom");
    EXPECT_EQ(cell(13, 0), CELL_REVERSE | 'a');
    // Two values and a number make one text.
    ASSERT_EQ(call(rts_message, Arg{Txt("n="), In("42"), Txt("!")}, codes({5, 100})), 0);
    EXPECT_THAT(row(13), ::testing::MatchesRegex("n= +42! +"));
    windowDisplayComment("a comment");
    sent([] { windowRefresh(); });
    EXPECT_EQ(at(13, 0, 10), "a comment ");  // the window's last line too
}

TEST_F(TextLines, LabelsAtOnePlaceAreReplaced) {
    // A second label at the same place replaces the first in the list, but its shorter text leaves
    // the old characters beyond it, so "2nd" over "first" reads "2ndst".
    ASSERT_EQ(displayAt(Arg{Txt("first")}, 3, 5), 0);
    ASSERT_EQ(displayAt(Arg{Txt("2nd")}, 3, 5), 0);
    int labels = 0;
    for (Label* l = currWindow->labels; l; l = l->next)
        labels++;
    EXPECT_EQ(labels, 1);
    EXPECT_STREQ(currWindow->labels->text.text, "2nd");
    EXPECT_EQ(at(2, 4, 6), "2ndst ");
    // The new label goes to the head of the list, and its column 20 is stored 0-based as 19.
    ASSERT_EQ(displayAt(Arg{Txt("other")}, 3, 20), 0);
    EXPECT_EQ(currWindow->labels->column, 19);
    EXPECT_STREQ(currWindow->labels->next->text.text, "2nd");
    // An empty text constant at the end clears the rest of the line.
    ASSERT_EQ(displayAt(Arg{Txt("x"), Txt("")}, 3, 5), 0);
    EXPECT_EQ(at(2, 0, 30), "    x" + std::string(25, ' '));
    // A NULL variable at the end does not.
    ASSERT_EQ(displayAt(Arg{Txt("tail")}, 4, 10), 0);
    ASSERT_EQ(displayAt(Arg{Txt("y"), Ch(3, nullptr)}, 4, 5), 0);
    // Only "y" is written, so "tail" at column 10 survives.
    EXPECT_EQ(at(3, 4, 10), "y    tail ");
}

TEST_F(TextLines, DisplayFormRemovesTheLabelsBelowTheFormLine) {
    compileForm("small",
                "DATABASE formonly\nSCREEN\n{\n text [a ]\n}\nEND\nATTRIBUTES\n"
                "a = formonly.a TYPE CHAR;\nEND\n");
    ASSERT_EQ(displayAt(Arg{Txt("above")}, 1, 1), 0);
    ASSERT_EQ(displayAt(Arg{Txt("at")}, 3, 1), 0);
    ASSERT_EQ(displayAt(Arg{Txt("below")}, 9, 1), 0);
    ASSERT_EQ(call(rts_formOpen, Txt("small"), Txt("small")), 0);
    ASSERT_EQ(call(rts_formDisplay, Txt("small"), codes({})), 0);
    ASSERT_NE(currWindow->labels, nullptr);
    // Only "above" is left in the list, since "at" and "below" were on or under the form line.
    EXPECT_STREQ(currWindow->labels->text.text, "above");
    EXPECT_EQ(currWindow->labels->next, nullptr);
    EXPECT_EQ(at(0, 0, 5), "above");
    EXPECT_EQ(at(2, 0, 12), " text [  ]  ");
    // The removed label "below" is also erased from row 8 of the image.
    EXPECT_EQ(at(8, 0, 5), "     ");
}

TEST_F(TextLines, ErrorLineRows) {
    ASSERT_EQ(openWindow("w", 3, 5, 20), 0);
    // One row: the newline shows as a blank.
    ASSERT_EQ(error("two\nlines"), 0);
    // The error line is the last screen row, 23, whatever the window.
    EXPECT_EQ(at(23, 0, 12), "two lines   ");
    EXPECT_EQ(cell(23, 0), CELL_REVERSE | 't');  // ERROR's attribute
    ASSERT_NE(errorImage, nullptr);
    EXPECT_EQ(errorImage->height, 1);
    // Two rows: a row per line; the line is moved up so that both show.
    errorRows(2);
    ASSERT_EQ(error("two\nlines", codes({3, 0x20})), 0);
    EXPECT_EQ(at(22, 0, 8), "two     ");
    EXPECT_EQ(at(23, 0, 8), "lines   ");
    // The pair (3, 0x20) underlines the error text instead of the default reverse.
    EXPECT_EQ(cell(23, 0), CELL_UNDERLINE | 'l');
    // A resource beyond the screen and an error line above it are bounded.
    errorRows(1000);
    // With 1000 rows and the error line at 5, the image height is bounded to the 24 screen lines
    // and begins at row 0.
    ASSERT_EQ(call(rts_optionsSet, codes({4, 5})), 0);
    ASSERT_EQ(error("a\nb\nc"), 0);
    EXPECT_EQ(errorImage->height, 24);
    EXPECT_EQ(at(0, 0, 2), "a ");
    EXPECT_EQ(at(2, 0, 2), "c ");
    errorRows(0);
    // ERR_PRINT: the text of a message.
    ASSERT_EQ(call(rts_optionsSet, codes({4, 0})), 0);
    // err_print shows the message text of error -1147 on the error line at row 23.
    ASSERT_EQ(call(err_print, num(-1147)), 0);
    EXPECT_EQ(at(23, 0, 10), "The window");
}

TEST_F(TextLines, ErrorImageReusedOnItsLineAndRemoved) {
    ASSERT_EQ(connect(), 0);
    ASSERT_EQ(error("one"), 0);
    // The first pointer is kept so the test can check that a second error on the same line reuses
    // the image.
    Wnd* first = errorImage;
    ASSERT_EQ(error("two"), 0);
    EXPECT_EQ(errorImage, first);
    EXPECT_EQ(at(23, 0, 4), "two ");
    // Moving the error line to 10 moves that image to row 9 and blanks row 23.
    ASSERT_EQ(call(rts_optionsSet, codes({4, 10})), 0);
    ASSERT_EQ(error("three"), 0);
    EXPECT_EQ(errorImage->line, 9);
    EXPECT_EQ(at(9, 0, 5), "three");
    EXPECT_EQ(at(23, 0, 4), "    ");
    // Removed: no longer queued nor drawn, and a new one can come.
    windowCloseError();
    EXPECT_EQ(errorImage, nullptr);
    sent([] { windowRefresh(); });
    EXPECT_EQ(at(9, 0, 5), "     ");
    // A second close, with nothing shown, leaves errorImage null so a new error can appear.
    windowCloseError();
    ASSERT_EQ(error("four"), 0);
    EXPECT_EQ(at(9, 0, 4), "four");
}

TEST_F(TextLines, TheCallersTextIsNotChanged) {
    ASSERT_EQ(connect(), 0);
    errorRows(3);
    static const char text[] = "line one\nline two\nline three";
    char copy[sizeof text];
    std::memcpy(copy, text, sizeof text);
    sent([&] {
        windowDisplayError(copy, 16);
        windowRefresh();
    });
    // Splitting the text into rows must not write into the caller's buffer.
    EXPECT_EQ(std::memcmp(copy, text, sizeof text), 0);
    // With three rows, the first line is drawn at row 21 and the third at row 23.
    EXPECT_EQ(at(21, 0, 10), "line one  ");
    EXPECT_EQ(at(23, 0, 10), "line three");
}

TEST_F(TextLines, LineModeDisplay) {
    // Runs in a child process whose output is caught. Without a screen, DISPLAY writes plain
    // lines, and an empty DISPLAY writes only a newline.
    ChildResult r = runChild([&] {
        call(rts_display, Arg{Txt("total: "), Txt("17")});
        call(rts_display, Arg{});
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "total: 17\n\n");
    EXPECT_EQ(currWindow, nullptr) << "no screen for line mode";
}

}  // namespace

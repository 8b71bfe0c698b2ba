// The window stack through the window builtins: positions, borders, the
// current window, reuse, closing and its errors, clearing, sizes.
#include <gmock/gmock.h>

#include "screen/extbuiltins.h"
#include "screen/wbuiltins.h"
#include "screenkit.h"

namespace {

using ::testing::HasSubstr;

constexpr uint32_t G = CELL_GRAPHIC;

class Windows : public ScreenTest {
protected:
    // With the default empty attribute list the window opens without a frame.
    int open(const char* name, int line, int column, int height, int width,
             const Arg& attributes = codes({})) {
        return call(window_F_open, Txt(name), num(line), num(column), num(height), num(width),
                    attributes);
    }
    // Writes into the current window, counting from 1 inside it, so (1, 1) is the window's first
    // cell.
    int displayAt(const char* text, int line, int column, const Arg& attributes = codes({})) {
        return call(rts_displayAt, Arg{Txt(text)}, num(line), num(column), attributes);
    }
    // A change of stack order or a close shows on the screen only after this repaint.
    int refresh() { return call(tov_refresh); }
};

TEST_F(Windows, PlacesWindowsWithAndWithoutBorders) {
    ASSERT_EQ(open("plain", 3, 5, 4, 20), 0);
    ASSERT_EQ(displayAt("abc", 1, 1), 0);
    // The fourth cell reads blank because it lies inside the window, which covers what was there;
    // the row left of the window stays blank too.
    EXPECT_EQ(at(2, 4, 4), "abc ");
    EXPECT_EQ(at(2, 0, 4), "    ");
    ASSERT_EQ(open("framed", 10, 10, 3, 10, codes({8, 0})), 0);
    ASSERT_EQ(displayAt("inside", 1, 1), 0);
    // The frame lies around the inside, outside the window's own rows.
    EXPECT_EQ(cell(8, 8), G | 'G');
    EXPECT_EQ(cell(8, 19), G | 'D');
    EXPECT_EQ(cell(12, 8), G | 'F');
    EXPECT_EQ(cell(12, 19), G | 'E');
    EXPECT_EQ(cell(10, 8), G | 'I');
    EXPECT_EQ(cell(8, 12), G | '-');
    EXPECT_EQ(at(9, 9, 6), "inside");
    EXPECT_EQ(currWindow->name, Ident("framed"));
    EXPECT_EQ(currWindow->line, 9);
    EXPECT_EQ(currWindow->column, 9);
    // The getwin builtins report the 1-based position and size given to open, not the 0-based
    // fields.
    EXPECT_TRUE(valueIs(result(tov_getwin_x), "10"));
    EXPECT_TRUE(valueIs(result(tov_getwin_y), "10"));
    EXPECT_TRUE(valueIs(result(tov_getwin_width), "10"));
    EXPECT_TRUE(valueIs(result(tov_getwin_height), "3"));
    // A frame asked above and left of the screen is placed at its corner.
    ASSERT_EQ(open("corner", 1, 1, 5, 20, codes({8, 0})), 0);
    ASSERT_EQ(displayAt("x", 1, 1), 0);
    // Its frame would start at row -1, so the window's inside begins at row 1, column 1 and the
    // frame's corner sits at (0, 0).
    EXPECT_EQ(cell(0, 0), G | 'G');
    EXPECT_EQ(at(1, 1, 1), "x");
}

TEST_F(Windows, BorderAndReverseAttribute) {
    ASSERT_EQ(open("w", 5, 5, 3, 10, codes({8, 1, 7, 0x10})), 0);
    // One attribute list both frames the window and gives it an attribute, kept in border and
    // attribute.
    EXPECT_EQ(currWindow->border, 1);
    EXPECT_EQ(currWindow->attribute, 0x10);
    // The frame and the texts without an attribute of their own take it.
    EXPECT_EQ(cell(3, 3), G | CELL_REVERSE | 'G');
    ASSERT_EQ(displayAt("t", 1, 1), 0);
    EXPECT_EQ(cell(4, 4), CELL_REVERSE | 't');
    // A text with its own attribute list uses it instead of the window's, so this cell is
    // underlined and not reversed.
    ASSERT_EQ(displayAt("u", 2, 1, codes({3, 0x20})), 0);
    EXPECT_EQ(cell(5, 4), CELL_UNDERLINE | 'u');
}

TEST_F(Windows, TheTopWindowIsCurrentAndPaintedAbove) {
    ASSERT_EQ(open("a", 2, 2, 5, 20), 0);
    ASSERT_EQ(displayAt("aaaaaaaaaa", 1, 1), 0);
    ASSERT_EQ(open("b", 2, 6, 5, 20), 0);
    ASSERT_EQ(displayAt("bbbbb", 1, 1), 0);
    // a fills columns 1 to 10 of row 1. b, on top from column 5, covers columns 5 to 10, and its
    // sixth cell is blank, so a shows only in columns 1 to 4.
    EXPECT_EQ(at(1, 1, 10), "aaaabbbbb ");
    // Making a current raises it above b.
    ASSERT_EQ(call(window_F_current, Txt("a")), 0);
    ASSERT_EQ(refresh(), 0);
    EXPECT_EQ(at(1, 1, 10), "aaaaaaaaaa");
    // An unknown name changes nothing.
    EXPECT_EQ(call(window_F_current, Txt("nosuch")), WND_ERR_UNKNOWN);
    EXPECT_EQ(exeptionClass, EXC_ERROR);
    EXPECT_EQ(currWindow->name, Ident("a"));
    // Closing brings back what was below at the next refresh.
    ASSERT_EQ(call(window_F_close, Txt("a")), 0);
    // Closing the top window makes the next one down current.
    EXPECT_EQ(currWindow->name, Ident("b"));
    ASSERT_EQ(refresh(), 0);
    EXPECT_EQ(at(1, 1, 10), "    bbbbb ");
    ASSERT_EQ(call(window_F_close, Txt("b")), 0);
    ASSERT_EQ(refresh(), 0);
    EXPECT_EQ(at(1, 1, 10), "          ");
    // With both closed, the screen window is current again.
    EXPECT_EQ(currWindow, windowScreen);
}

TEST_F(Windows, ReuseKeepsTheLockAndResetsTheOptions) {
    ASSERT_EQ(open("w", 2, 2, 5, 20, codes({6, 3})), 0);
    // The attributes of this open set the message line option to 2 while w is current.
    EXPECT_EQ(optionsGet(OPT_MESSAGE_LINE), 2);
    TovWindow* w = currWindow;
    ASSERT_EQ(open("other", 10, 10, 3, 3), 0);
    // One lock, standing for the dialog that holds w.
    windowLock(w);
    // Opened again under the same name: the same window, on top, with the
    // global options, still held by its dialog.
    ASSERT_EQ(open("w", 4, 4, 6, 30), 0);
    EXPECT_EQ(currWindow, w);
    // Reopening drops w's own options and takes the new size.
    EXPECT_EQ(optionsGet(OPT_MESSAGE_LINE), 1);
    EXPECT_EQ(w->height, 6);
    // While lockCount is above 0 the close fails and w stays current.
    EXPECT_EQ(call(window_F_close, Txt("w")), WND_ERR_LOCKED);
    EXPECT_EQ(currWindow, w);
    windowUnlock(w);
    windowUnlock(w);  // one unlock too many stays at 0
    EXPECT_EQ(w->lockCount, 0);
    windowLock(w);
    EXPECT_EQ(call(window_F_close, Txt("w")), WND_ERR_LOCKED);
    windowUnlock(w);
    // Once the count is back to 0 the close succeeds.
    EXPECT_EQ(call(window_F_close, Txt("w")), 0);
}

TEST_F(Windows, ClosingErrors) {
    EXPECT_EQ(call(window_F_close, Txt("nosuch")), WND_ERR_UNKNOWN);
    // The message carries the error number and the window's name.
    EXPECT_THAT(getMessage(), HasSubstr("-1147.\nThe window nosuch is not open."));
    ASSERT_EQ(open("w", 2, 2, 5, 20), 0);
    // "screen" carries the error line and the screen's size: it stays.
    EXPECT_EQ(call(window_F_close, Txt("screen")), WND_ERR_SCREEN);
    EXPECT_EQ(call(window_F_close, Txt("w")), 0);
    // The last window cannot go.
    ChildResult r = runChild([&] { call(window_F_close, Txt("screen")); });
    EXPECT_NE(r.code, 0);
    EXPECT_THAT(r.err, HasSubstr("i_window(403)"));
}

TEST_F(Windows, ClearWindowKeepsTheTextLines) {
    ASSERT_EQ(open("w", 2, 2, 8, 30), 0);
    // Comment and message lines are set first so the test can check that the clear keeps them.
    currWindow->comment.line = 5;
    currWindow->comment.text = "a comment";
    ASSERT_EQ(call(rts_message, Arg{Txt("a message")}, codes({})), 0);
    ASSERT_EQ(displayAt("label", 3, 1), 0);
    // Any non-null form will do; the clear must reset the pointer.
    currWindow->form = forms;  // whatever it was, it goes
    ASSERT_EQ(call(window_F_clear, Txt("w")), 0);
    EXPECT_EQ(at(1, 1, 30), std::string(30, ' '));
    // The displayed label is dropped along with the form.
    EXPECT_EQ(currWindow->labels, nullptr);
    EXPECT_EQ(currWindow->form, nullptr);
    EXPECT_STREQ(currWindow->message.text.text, "a message");
    EXPECT_STREQ(currWindow->comment.text.text, "a comment");
    EXPECT_EQ(call(window_F_clear, Txt("nosuch")), WND_ERR_UNKNOWN);
}

TEST_F(Windows, ClearScreenAndClearWindowScreen) {
    ASSERT_EQ(displayAt("on the screen", 1, 1), 0);
    ASSERT_EQ(open("w", 10, 10, 3, 20), 0);
    ASSERT_EQ(displayAt("in w", 1, 1), 0);
    // Blanks what the screen window shows but leaves w current.
    ASSERT_EQ(call(rts_wndClearWindowScreen), 0);
    EXPECT_EQ(at(0, 0, 13), std::string(13, ' '));
    EXPECT_EQ(currWindow->name, Ident("w"));
    ASSERT_EQ(call(window_F_current, Txt("screen")), 0);
    ASSERT_EQ(displayAt("again", 1, 1), 0);
    ASSERT_EQ(call(window_F_current, Txt("w")), 0);
    // Raises the screen window, blank, above w and makes it current.
    ASSERT_EQ(call(rts_wndClearScreen), 0);
    EXPECT_EQ(currWindow, windowScreen);
    // "screen", blank and current, lies above w now.
    EXPECT_EQ(at(0, 0, 5), "     ");
    EXPECT_EQ(at(9, 9, 4), "    ");
    // Making w current again raises it; the refresh paints it above the screen window.
    EXPECT_EQ(call(window_F_current, Txt("w")), 0);
    ASSERT_EQ(refresh(), 0);
    EXPECT_EQ(at(9, 9, 4), "in w");
}

TEST_F(Windows, SizesAreBoundedByTheScreen) {
    struct Case {
        int height, width, status;
    } cases[] = {
        {24, 80, 0},           {25, 80, WND_ERR_SIZE}, {24, 81, WND_ERR_SIZE},
        {0, 10, WND_ERR_SIZE}, {10, -3, WND_ERR_SIZE}, {32767, 32767, WND_ERR_SIZE},
    };
    // On this 24 x 80 screen, 24 x 80 is accepted. One more row or column fails, and so do zero, a
    // negative and 32767.
    for (const Case& c : cases) {
        EXPECT_EQ(open("big", 1, 1, c.height, c.width), c.status) << c.height << "x" << c.width;
        if (c.status != 0)
            EXPECT_EQ(currWindow->name, Ident("screen")) << "a failed opening leaves nothing";
        else
            EXPECT_EQ(call(window_F_close, Txt("big")), 0);
    }
    // A window placed partly off the screen is clipped there.
    ASSERT_EQ(open("low", 20, 70, 10, 20, codes({8, 0})), 0);
    // The inside starts at row 19, column 69. Only columns 69 to 78 take text, so ten digits show;
    // column 79 holds the frame's side and row 23, column 79 its bottom-right corner.
    ASSERT_EQ(displayAt("0123456789ABCDEF", 1, 1), 0);
    EXPECT_EQ(at(19, 69, 11), "0123456789I");
    EXPECT_EQ(cell(23, 79), G | 'E');
}

TEST_F(Windows, PositionsLieOnTheScreen) {
    // Lines and columns as the program gives them (1-based) on 24 x 80.
    struct Case {
        int line, column, border, status;
    } cases[] = {
        {-5, -5, 0, WND_ERR_SIZE},
        {0, 1, 0, WND_ERR_SIZE},
        {1, 0, 0, WND_ERR_SIZE},
        {1, -5, 1, WND_ERR_SIZE},
        {25, 1, 0, WND_ERR_SIZE},
        {1, 81, 1, WND_ERR_SIZE},
        {-32767, 1, 0, WND_ERR_SIZE},
        {1, 1, 1, 0},
        {24, 80, 0, 0},
    };
    for (const Case& c : cases) {
        Arg attributes = c.border ? codes({8, 0}) : codes({});
        EXPECT_EQ(open("w", c.line, c.column, 5, 5, attributes), c.status)
            << c.line << "," << c.column;
        if (c.status != 0) {
            // Nothing is left of it: no window, no option that names it.
            EXPECT_EQ(currWindow->name, Ident("screen"));
            // A failed open leaves no window named w to make current.
            EXPECT_EQ(call(window_F_current, Txt("w")), WND_ERR_UNKNOWN);
            continue;
        }
        EXPECT_EQ(currWindow->line, c.line - 1);
        EXPECT_EQ(currWindow->column, c.column - 1);
        ASSERT_EQ(call(window_F_close, Txt("w")), 0);
    }
    // A window that fails to move keeps its place on the stack and screen.
    ASSERT_EQ(open("kept", 3, 3, 4, 10), 0);
    ASSERT_EQ(displayAt("kept", 1, 1), 0);
    // Moving kept to line -1 fails, and kept stays on top and current.
    EXPECT_EQ(open("kept", -1, 3, 4, 10), WND_ERR_SIZE);
    EXPECT_EQ(currWindow->name, Ident("kept"));
}

TEST_F(Windows, TextIsClippedAtTheWindowsEdge) {
    // Row 5 holds dots across all 80 columns before w covers rows 4 to 6, columns 10 to 19.
    ASSERT_EQ(displayAt(std::string(80, '.').c_str(), 6, 1), 0);
    ASSERT_EQ(open("w", 5, 11, 3, 10), 0);
    ASSERT_EQ(displayAt("a text longer than the window", 2, 3), 0);
    EXPECT_EQ(at(5, 0, 30),
              ".........."
              "  a text l"
              "..........");
    // Far outside: nothing is drawn.
    ASSERT_EQ(displayAt("x", 30, 300), 0);
    // Negative positions draw nothing either and still return 0.
    ASSERT_EQ(displayAt("x", -5, -5), 0);
}

TEST_F(Windows, ArgumentCountsAreInternalErrors) {
    struct Case {
        int (*fn)(int);
        int nargs;
        const char* source;
    } cases[] = {
        {window_F_open, 5, "r_window"},  {window_F_openwithform, 6, "r_window"},
        {window_F_clear, 0, "r_window"}, {window_F_current, 2, "r_window"},
        {window_F_close, 0, "r_window"}, {rts_wndClearScreen, 1, "r_window"},
        {rts_formOpen, 1, "r_window"},   {rts_formClose, 2, "r_window"},
        {rts_formClear, 1, "r_window"},  {rts_optionsSet, 2, "r_window(109)"},
        {rts_error, 1, "r_dialog"},      {rts_displayAt, 3, "r_dialog"},
        {err_print, 2, "r_sys(48)"},     {tov_drawbox, 4, "r_sys(114)"},
        {tov_drawline, 4, "r_ext"},      {window_F_getoption, 0, "r_ext"},
    };
    for (const Case& c : cases) {
        // Each builtin gets a wrong argument count in a child, which must exit nonzero and name
        // the given source in its error output.
        ChildResult r = runChild([&] { c.fn(c.nargs); });
        EXPECT_NE(r.code, 0);
        EXPECT_THAT(r.err, HasSubstr(c.source));
    }
}

}  // namespace

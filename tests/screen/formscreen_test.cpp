// Forms on screen: the form path, loading and reloading, drawing at the
// form line, rows of fields, CLEAR and SCROLL of fields, CLEAR FORM.
#include <gmock/gmock.h>

#include <filesystem>

#include "screen/extbuiltins.h"
#include "screen/wbuiltins.h"
#include "screenkit.h"

namespace {

using ::testing::HasSubstr;

// Field a has five rows and b only one, so the record mix has a second row only for a.
const char* const LIST_FORM = R"(DATABASE formonly
SCREEN
{
 Title [t   ]
 [a   ] [b ]
 [a   ]
 [a   ]
 [a   ]
 [a   ]
}
END
ATTRIBUTES
t = formonly.title TYPE CHAR;
a = formonly.a TYPE CHAR, SCROLL;
b = formonly.b TYPE CHAR;
END
INSTRUCTIONS
SCREEN RECORD mix (formonly.a, formonly.b)
END
)";

// Two SCREEN sections; the terminal shows one of them at a time.
const char* const TWO_SCREENS = R"(DATABASE formonly
SCREEN
{
 Page one [p1  ]
}
SCREEN
{
 Page two [p2  ]
}
END
ATTRIBUTES
p1 = formonly.p1 TYPE CHAR;
p2 = formonly.p2 TYPE CHAR;
END
)";

// Before every test cust.pzf is compiled into the test directory; the tests that move or copy it
// rely on that.
class Forms : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        compileForm("cust", CUSTOMER_FORM);
    }
    int openForm(const char* name, const char* file) {
        return call(rts_formOpen, Txt(name), Txt(file));
    }
    int displayForm(const char* name, const Arg& attributes = codes({})) {
        return call(rts_formDisplay, Txt(name), attributes);
    }
    // Looks the field up in the form of the current window, so a form must be displayed first.
    static ScreenField& field(const char* name) {
        FormField* ff = nullptr;
        EXPECT_EQ(currWindow->form->lookupFF(ff, Ident(name)), 0) << name;
        return *ff->screenField;
    }
    // The loaded form of that name, or nullptr when none is kept.
    static Form* loaded(const char* name) { return listFind(forms, Ident(name)); }
};

TEST_F(Forms, TheFormPath) {
    std::filesystem::create_directory(dir + "/sub");
    std::filesystem::rename(dir + "/cust.pzf", dir + "/sub/cust.pzf");
    // The first directory does not exist; the search goes on to the second.
    rtsSetSearchPaths((dir + "/nothing:" + dir + "/sub").c_str());
    EXPECT_EQ(openForm("f", "cust"), 0);
    // Only the name's own extension goes; the file looked for is cust.pzf.
    EXPECT_EQ(openForm("g", "cust.per"), 0);  // the extension is replaced
    EXPECT_EQ(openForm("h", (dir + "/sub/cust").c_str()), 0);
    EXPECT_EQ(openForm("x", "nosuch"), FORM_ERR_NOT_FOUND);
    EXPECT_EQ(exeptionClass, EXC_ERROR);
    EXPECT_THAT(getMessage(), HasSubstr("The form file nosuch.pzf cannot be found"));
    EXPECT_EQ(loaded("x"), nullptr);
    // OPEN FORM alone must not create the screen window.
    EXPECT_EQ(currWindow, nullptr) << "OPEN FORM starts no screen";
}

TEST_F(Forms, ReuseAndReload) {
    compileForm("other", CUSTOMER_FORM);
    ASSERT_EQ(openForm("f", "cust"), 0);
    Form* first = loaded("f");
    uint32_t made = Form::cNew;
    // The same name from the same file: the form already loaded is returned and Form::cNew does
    // not grow.
    ASSERT_EQ(openForm("f", "cust"), 0);
    EXPECT_EQ(loaded("f"), first);
    EXPECT_EQ(Form::cNew, made);
    // The same name from another file: loaded again; the forms loaded after
    // it stay.
    ASSERT_EQ(openForm("g", "cust"), 0);
    ASSERT_EQ(openForm("h", "cust"), 0);
    uint32_t gone = Form::cDelete;
    // Reloading f deletes exactly one form and leaves g and h, so three forms stay in the list.
    ASSERT_EQ(openForm("f", "other"), 0);
    EXPECT_EQ(Form::cDelete, gone + 1);
    EXPECT_NE(loaded("f"), nullptr);
    EXPECT_THAT(loaded("f")->file.get(), HasSubstr("other.pzf"));
    ASSERT_NE(loaded("g"), nullptr);
    ASSERT_NE(loaded("h"), nullptr);
    EXPECT_EQ(displayForm("h"), 0);
    EXPECT_EQ(displayForm("g"), 0);
    EXPECT_EQ(listCount(forms), 3);
}

TEST_F(Forms, AFailedLoadIsNotKept) {
    // A file with a header that does not read fails like a missing one.
    std::ofstream(dir + "/bad.pzf") << "0.994\nnot a header\n";
    EXPECT_EQ(openForm("bad", "bad"), FORM_ERR_NOT_FOUND);
    EXPECT_EQ(loaded("bad"), nullptr);
    // Because the failed form was dropped, the second open reads the file again instead of finding
    // an empty form.
    EXPECT_EQ(openForm("bad", "bad"), FORM_ERR_NOT_FOUND) << "not reused as an empty form";
    std::filesystem::copy_file(dir + "/cust.pzf", dir + "/bad.pzf",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(openForm("bad", "bad"), 0);
    EXPECT_NE(loaded("bad")->screenFields, nullptr);
}

TEST_F(Forms, AFormReplacedWhileShownStaysUntilNothingShowsIt) {
    compileForm("other", CUSTOMER_FORM);
    ASSERT_EQ(openForm("f", "cust"), 0);
    ASSERT_EQ(displayForm("f"), 0);
    Form* shown = currWindow->form;
    uint32_t gone = Form::cDelete;
    // The old f is still shown, so it is not deleted, and CLEAR FORM below still works on it.
    ASSERT_EQ(openForm("f", "other"), 0);
    EXPECT_EQ(Form::cDelete, gone);
    EXPECT_EQ(currWindow->form, shown);
    sfBufferSet(field("name"), "still here", 0);
    EXPECT_EQ(call(rts_formClear), 0);
    EXPECT_STREQ(sfBufferGet(field("name"), 0), "");
    // Shown no longer: destroyed at the next form operation.
    ASSERT_EQ(displayForm("f"), 0);
    EXPECT_EQ(Form::cDelete, gone + 1);
    EXPECT_NE(currWindow->form, shown);
    // Held by a dialog, it stays too.
    Form* held = currWindow->form;
    // formHold keeps a form alive while no window shows it; only after formRelease does formSweep
    // delete it.
    formHold(held);
    ASSERT_EQ(openForm("f", "cust"), 0);
    currWindow->form = nullptr;
    formSweep();
    EXPECT_EQ(Form::cDelete, gone + 1);
    formRelease(held);
    formSweep();
    EXPECT_EQ(Form::cDelete, gone + 2);
    // Program end.
    sent([] { windowExit(); });
    // windowExit deletes every form: as many deletions as creations, and an empty list.
    EXPECT_EQ(Form::cNew, Form::cDelete);
    EXPECT_EQ(forms, nullptr);
}

TEST_F(Forms, DrawnAtTheFormLine) {
    ASSERT_EQ(openForm("f", "cust"), 0);
    ASSERT_EQ(displayForm("f"), 0);
    // The box of the form starts at row 2 and is 26 columns wide, from column 0 to 25.
    EXPECT_EQ(cell(2, 0), CELL_GRAPHIC | 'G');
    EXPECT_EQ(cell(2, 25), CELL_GRAPHIC | 'D');
    EXPECT_EQ(cell(5, 25), CELL_GRAPHIC | 'E');
    EXPECT_EQ(at(3, 0, 26), "I Name   [            ]  I");
    EXPECT_EQ(at(6, 0, 14), " Rows [    ] [");
    EXPECT_EQ(field("name").entries[0].line, 3);
    // Again at form line 4: every row two lines lower.
    ASSERT_EQ(call(rts_optionsSet, codes({5, 5})), 0);
    // With the options set here the field of row 3 moves to row 5; the attribute codes given with
    // the display reach the empty field cells as CELL_UNDERLINE.
    ASSERT_EQ(displayForm("f", codes({3, 0x20})), 0);
    EXPECT_EQ(field("name").entries[0].line, 5);
    EXPECT_EQ(field("qty").entries[2].line, 10);
    EXPECT_EQ(at(5, 0, 26), "I Name   [            ]  I");
    EXPECT_EQ(cell(5, 10), CELL_UNDERLINE | ' ');  // the field in the form's attribute
    // The terminal shows no scroll flag and no list box.
    EXPECT_EQ(field("qty").flags & SF_SCROLL, 0);
    EXPECT_EQ(field("qty").listMode, 0);
    EXPECT_EQ(currWindow->form->records->numbered, 0);
}

TEST_F(Forms, FormTooBigForItsWindowIsClipped) {
    ASSERT_EQ(
        call(rts_displayAt, Arg{Txt(std::string(80, '#').c_str())}, num(7), num(1), codes({})), 0);
    ASSERT_EQ(call(window_F_open, Txt("small"), num(2), num(2), num(5), num(12), codes({})), 0);
    ASSERT_EQ(openForm("f", "cust"), 0);
    ASSERT_EQ(displayForm("f"), 0);
    EXPECT_EQ(at(4, 1, 12), "I Name   [  ");
    EXPECT_EQ(at(4, 13, 5), "     ");         // nothing right of the window
    EXPECT_EQ(row(6), std::string(80, '#'));  // nor below it
    // Everything below row 6 stays blank: the form draws nothing outside its window.
    for (int y = 7; y < 24; y++)
        EXPECT_EQ(row(y), std::string(80, ' ')) << y;
}

TEST_F(Forms, OpenWindowWithForm) {
    compileForm("other", CUSTOMER_FORM);
    ASSERT_EQ(call(window_F_openwithform, Txt("cust"), num(3), num(10), Txt("cust"), codes({8, 0})),
              0);
    EXPECT_EQ(currWindow->height, 2 + 7 + 1);
    EXPECT_EQ(currWindow->width, 26);
    ASSERT_NE(currWindow->form, nullptr);
    EXPECT_EQ(currWindow->form->name, Ident("cust"));
    EXPECT_EQ(cell(1, 8), CELL_GRAPHIC | 'G');  // the window's frame
    EXPECT_EQ(cell(4, 9), CELL_GRAPHIC | 'G');  // the form's box
    // The same window from another file: the form is loaded again.
    ASSERT_EQ(call(window_F_openwithform, Txt("cust"), num(3), num(10), Txt("other"), codes({})),
              0);
    EXPECT_THAT(currWindow->form->file.get(), HasSubstr("other.pzf"));
    // A form taller than the screen does not fit.
    std::string tall = "DATABASE formonly\nSCREEN\n{\n";
    for (int i = 0; i < 30; i++)
        tall += " line " + std::to_string(i) + "\n";
    compileForm("tall", tall + "}\nEND\n");
    // Thirty form lines do not fit on 24 screen rows: the open fails with WND_ERR_SIZE and the
    // window before stays current.
    EXPECT_EQ(call(window_F_openwithform, Txt("tall"), num(1), num(1), Txt("tall"), codes({})),
              WND_ERR_SIZE);
    EXPECT_EQ(currWindow->name, Ident("cust"));
    EXPECT_EQ(call(window_F_openwithform, Txt("x"), num(1), num(1), Txt("nosuch"), codes({})),
              FORM_ERR_NOT_FOUND);
}

TEST_F(Forms, TheWholeWindowBelowTheFormLineIsErased) {
    terminal(60, 200);
    ASSERT_EQ(call(rts_displayAt, Arg{Txt("stale text")}, num(50), num(100), codes({})), 0);
    ASSERT_EQ(openForm("f", "cust"), 0);
    ASSERT_EQ(displayForm("f"), 0);
    EXPECT_EQ(at(49, 99, 10), std::string(10, ' '));
    EXPECT_EQ(at(3, 0, 7), "I Name ");
}

TEST_F(Forms, ClearOfFieldsAndRecords) {
    compileForm("list", LIST_FORM);
    ASSERT_EQ(openForm("l", "list"), 0);
    // No form is displayed yet, so even a known field name fails with WND_ERR_NO_FORM.
    EXPECT_EQ(formFieldClear("a", 0), WND_ERR_NO_FORM);
    ASSERT_EQ(displayForm("l"), 0);
    ScreenField& a = field("a");
    ScreenField& b = field("b");
    sent([&] {
        for (int k = 0; k < 5; k++)
            sfBufferSet(a, ("row" + std::to_string(k)).c_str(), k);
        sfBufferSet(b, "bb", 0);
        windowRefresh();
    });
    EXPECT_EQ(at(3, 2, 4), "row0");
    struct Case {
        const char* name;
        int row;
        int status;
    } errors[] = {
        {"*", 0, FORM_ERR_NO_FIELD},
        {"mix*", 0, FORM_ERR_NO_FIELD},
        {"nosuch.*", 0, FORM_ERR_NO_RECORD},
        {"a", 5, FORM_ERR_ROW},
        {"a", -1, FORM_ERR_ROW},
        {"nosuch", 0, FORM_ERR_NO_FIELD},
        {".*", 0, FORM_ERR_NO_FIELD},
        {"", 0, FORM_ERR_NO_FIELD},
    };
    for (const Case& c : errors)
        EXPECT_EQ(formFieldClear(c.name, c.row), c.status) << c.name;
    // A record row beyond one member: the members before it are cleared.
    EXPECT_EQ(formFieldClear("mix.*", 1), FORM_ERR_ROW);
    EXPECT_STREQ(sfBufferGet(a, 1), "");
    EXPECT_STREQ(sfBufferGet(a, 0), "row0");
    sent([&] { EXPECT_EQ(formFieldClear("mix.*", 0), 0); });
    EXPECT_STREQ(sfBufferGet(a, 0), "");
    EXPECT_STREQ(sfBufferGet(b, 0), "");
    EXPECT_STREQ(sfBufferGet(a, 2), "row2");
    // Through the builtin, with the screen brought up to date.
    EXPECT_EQ(call(rts_formFieldClear, Arg{Txt("a"), Txt("mix.b")}), 0);
    EXPECT_EQ(at(3, 2, 4), "    ");
    EXPECT_EQ(at(5, 2, 4), "row2");
    EXPECT_EQ(call(rts_formFieldClear, Arg{Txt("title"), Txt("zz"), Txt("a")}), FORM_ERR_NO_FIELD);
    // The message names the first field that is missing.
    EXPECT_THAT(getMessage(), HasSubstr("The field zz is not in the form."));
}

TEST_F(Forms, ScrollingRows) {
    compileForm("list", LIST_FORM);
    ASSERT_EQ(openForm("l", "list"), 0);
    ASSERT_EQ(displayForm("l"), 0);
    ScreenField& a = field("a");
    auto texts = [&] {
        std::string all;
        for (int k = 0; k < 5; k++)
            all += std::string(sfBufferGet(a, k)) + "|";
        return all;
    };
    sent([&] {
        for (int k = 0; k < 5; k++)
            sfBufferSet(a, std::to_string(k).c_str(), k);
    });
    // Scrolling down by 2 moves each row two down, drops the last two and leaves the first two
    // empty: 0..4 become "", "", 0, 1, 2.
    ASSERT_EQ(call(rts_formFieldScrollDown, num(2), Arg{Txt("a")}), 0);
    EXPECT_EQ(texts(), "||0|1|2|");
    // Row 5 of the screen holds the third row of a, row 3 the first.
    EXPECT_EQ(at(5, 2, 2), "0 ");
    EXPECT_EQ(at(3, 2, 2), "  ");
    ASSERT_EQ(call(rts_formFieldScrollUp, num(0), Arg{Txt("mix.*")}), 0);  // 0 means 1
    EXPECT_EQ(texts(), "|0|1|2||");
    // A count past the five rows empties every row.
    ASSERT_EQ(call(rts_formFieldScrollUp, num(30000), Arg{Txt("a")}), 0);
    EXPECT_EQ(texts(), "|||||");
    EXPECT_EQ(call(rts_formFieldScrollDown, num(1), Arg{Txt("nosuch")}), FORM_ERR_NO_FIELD);
}

TEST_F(Forms, RowAttributesAndClearForm) {
    ASSERT_EQ(openForm("f", "cust"), 0);
    ASSERT_EQ(displayForm("f"), 0);
    ScreenField& name = field("name");
    sent([&] {
        // With 0x100 the text is not shown, 0x8000 shows it again and 0x10 draws it reversed.
        sfSetAttribute(name, 0x100, 0);
        sfBufferSet(name, "secret", 0);
        windowRefresh();
    });
    EXPECT_EQ(at(3, 10, 6), "      ");
    sent([&] {
        sfSetAttribute(name, 0x8000, 0);
        windowRefresh();
    });
    EXPECT_EQ(at(3, 10, 6), "secret");
    sent([&] {
        sfSetAttribute(name, 0x10, 0);
        windowRefresh();
    });
    EXPECT_EQ(cell(3, 10), CELL_REVERSE | 's');
    sent([&] { sfSetHighlight(name, 0); });
    EXPECT_EQ(name.currentEntry, 0);
    // CLEAR FORM blanks the text and also drops the row's attribute.
    ASSERT_EQ(call(rts_formClear), 0);
    EXPECT_EQ(at(3, 10, 6), "      ");
    EXPECT_EQ(cell(3, 10), CELL_BLANK);
    EXPECT_EQ(name.entries[0].attribute, WND_ATTR_NONE);
    // CLOSE FORM leaves it shown and loaded.
    EXPECT_EQ(call(rts_formClose, Txt("f")), 0);
    EXPECT_NE(loaded("f"), nullptr);
    EXPECT_NE(currWindow->form, nullptr);
    ASSERT_EQ(call(window_F_open, Txt("w"), num(1), num(1), num(3), num(3), codes({})), 0);
    // The new window has no form, so CLEAR FORM fails, and so does displaying an unknown name,
    // with WND_ERR_NO_FORM rather than FORM_ERR_NOT_FOUND.
    EXPECT_EQ(call(rts_formClear), WND_ERR_NO_FORM);
    EXPECT_EQ(displayForm("nosuch"), WND_ERR_NO_FORM);
}

TEST_F(Forms, TheTerminalShowsOneScreenAtATime) {
    compileForm("two", TWO_SCREENS);
    ASSERT_EQ(openForm("two", "two"), 0);
    ASSERT_EQ(displayForm("two"), 0);
    EXPECT_EQ(at(2, 0, 16), " Page one [    ]");
    sent([&] {
        // Putting the cursor in a field of the second screen switches to it and redraws the window
        // with page two.
        giEntry(field("p2").entries[0], GiCmd::EntryCursor);
        windowRefresh();
    });
    EXPECT_EQ(at(2, 0, 16), " Page two [    ]");
    EXPECT_EQ(currWindow->form->currentScreen, 1);
    sent([&] {
        // The value is kept while its screen is hidden and shows once the cursor returns to page
        // one.
        sfBufferSet(field("p1"), "one", 0);  // kept, shown with its screen
        windowRefresh();
    });
    EXPECT_EQ(at(2, 0, 16), " Page two [    ]");
    sent([&] {
        giEntry(field("p1").entries[0], GiCmd::EntryCursor);
        windowRefresh();
    });
    EXPECT_EQ(at(2, 0, 16), " Page one [one ]");
}

}  // namespace

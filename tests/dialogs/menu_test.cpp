// MENU on the test terminal: its line and pages, the highlight moved by
// keys, choice by Return and by first letters, COMMAND KEY, hidden
// options, NEXT OPTION, the bounds of what a menu takes from its keys
// and options; and the commands of menus and key labels on the front end.
#include <gmock/gmock.h>

#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialogkit.h"
#include "dialogs/dbuiltins.h"
#include "dialogs/input.h"
#include "foundation/res.h"
#include "pcode/interp.h"
#include "terminal/keycodes.h"
#include "tests/frontend/peer.h"

namespace {

using ::testing::ElementsAre;

const std::string RET = "\r", ESC = "\x1b", F1 = "\x1bOP", F5 = "\x1b[15~", RIGHT = "\x1bOC",
                  LEFT = "\x1bOD";

// One option of a MENU statement.
struct Option {
    std::string name, comment, keys;  // keys: COMMAND KEY names, or empty
    int help = 0;
};

class Menu : public StatementTest {
protected:
    void SetUp() override {
        StatementTest::SetUp();
        freshScreen("kl=\\EOD:kr=\\EOC:k4=\\E[15~:");
    }
    Field* t(const std::string& text) { return k(Txt(keep(text))); }
    Field* n(int v) { return k(num(v)); }

    // MENU title with the options (event n + 1 for option n), ON KEY (F1)
    // as the event after them, and BEFORE MENU when asked (the last event).
    int menu(const std::string& title, const std::vector<Option>& options, bool before = false) {
        clearException();
        op_pushV(handle.f());
        op_pushV(t(title));
        int items = 0;
        for (const Option& o : options) {
            if (o.keys.empty()) {
                for (Field* f : {n(2), t(o.name), t(o.comment), n(o.help)})
                    op_pushV(f);
                items += 4;
            } else {
                for (Field* f : {n(3), t(o.keys), t(o.name), t(o.comment), n(o.help)})
                    op_pushV(f);
                items += 5;
            }
        }
        for (Field* f : {n(1), t("F1")})
            op_pushV(f);
        items += 2;
        if (before) {
            op_pushV(n(0));
            items++;
        }
        op_genList(items);
        sent([] { rts_menu(3); });
        EXPECT_EQ(stDepth(), 0);
        return status;
    }
    DialogMenu* dialog() {
        Obj* o = *handle.f()->the_ObjectP();
        return o ? o->castDialogMenu() : nullptr;
    }
    int doit() {
        op_pushV(handle.f());
        sent([] { rts_dialogDoit(1); });
        return rtsAccu;
    }
    // The menu and comment lines as shown.
    static std::string line(int y) {
        sent([] { windowRefresh(); });
        std::string s = row(y);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    // Runs the menu with the keys until the first event; the event.
    int choose(const std::string& keys) {
        type(keys);
        return doit();
    }
    static std::vector<Option> options(std::initializer_list<const char*> names) {
        std::vector<Option> out;
        for (const char* name : names)
            out.push_back({name, std::string("about ") + name, "", 0});
        return out;
    }
};

TEST_F(Menu, TheMenuLineAndTheHighlight) {
    ASSERT_EQ(menu("Main ", options({"Add", "Browse", "Change"})), 0);
    EXPECT_EQ(choose(RET), 1);  // Return chooses the first option
    EXPECT_EQ(line(0), "Main:   Add  Browse  Change");
    EXPECT_EQ(line(1), "about Add");
    EXPECT_EQ(cell(0, 8) & CELL_REVERSE, CELL_REVERSE);  // "A" of Add
    EXPECT_EQ(cell(0, 14) & CELL_REVERSE, 0u);
    EXPECT_EQ(dialog()->cursorColumn, 5);
    // Right moves the highlight; it wraps at both ends.
    EXPECT_EQ(choose(RIGHT + RIGHT + RET), 3);
    EXPECT_EQ(line(1), "about Change");
    EXPECT_EQ(choose(RIGHT + RET), 1);
    EXPECT_EQ(choose(LEFT + RET), 3);
    EXPECT_EQ(choose(" " + RET), 1);  // the space bar moves on too
}

TEST_F(Menu, FirstLetters) {
    ASSERT_EQ(menu("M", options({"Add", "Alter", "Browse"})), 0);
    EXPECT_EQ(choose("b"), 3);            // one match: chosen at once
    EXPECT_EQ(choose("aL"), 2);           // two matches wait; the second letter chooses
    EXPECT_EQ(choose("a" + RET), 1);      // the first of two is highlighted
    EXPECT_EQ(choose("xb"), 3);           // no match: the letters are forgotten
    EXPECT_EQ(choose("a" + F1 + F1), 4);  // ON KEY waits while letters are pending
}

TEST_F(Menu, CommandKeysAndHiddenOptions) {
    std::vector<Option> opts = options({"Add", "Browse", "Exit"});
    opts[2].keys = "F5 x";
    ASSERT_EQ(menu("M", opts), 0);
    EXPECT_EQ(choose(F5), 3);
    EXPECT_EQ(choose("x"), 3);
    EXPECT_EQ(choose("X"), 3);
    EXPECT_EQ(choose("e" + RET), 1);  // a COMMAND KEY option is not chosen by letters

    ASSERT_EQ(dialog()->menuHideOption("browse "), 0);  // case and trailing blanks ignored
    EXPECT_EQ(choose(RIGHT + RET), 3);                  // Browse is skipped
    EXPECT_EQ(line(0), "M:   Add  Exit");
    EXPECT_EQ(choose("b" + RET), 3);  // cannot be typed: Return takes Exit
    ASSERT_EQ(dialog()->menuHideOption("Exit"), 0);
    EXPECT_EQ(choose(F5 + RET), 1);  // the keys of a hidden option do not fire
    ASSERT_EQ(dialog()->menuShowOption("Browse"), 0);
    ASSERT_EQ(dialog()->menuNextOption("Browse"), 0);
    EXPECT_EQ(choose(RET), 2);
    EXPECT_EQ(dialog()->menuNextOption("Exit"), MENU_ERR_HIDDEN);
    EXPECT_EQ(dialog()->menuNextOption("nosuch"), MENU_ERR_NO_OPTION);
    EXPECT_EQ(dialog()->menuHideOption("nosuch"), MENU_ERR_UNKNOWN);
    EXPECT_EQ(dialog()->menuShowOption("nosuch"), MENU_ERR_UNKNOWN);
}

TEST_F(Menu, TheOptionBuiltinsRaiseTheLastFailure) {
    ASSERT_EQ(menu("M", options({"Add", "Browse"})), 0);
    clearException();
    op_pushV(handle.f());
    for (const char* name : {"nosuch", "Browse"})
        op_pushV(t(name));
    op_genList(2);
    sent([] { rts_menuHideOption(2); });
    EXPECT_EQ(status, MENU_ERR_UNKNOWN);
    EXPECT_TRUE(dialog()->options->next->hidden());  // the other names are still hidden
    clearException();
    op_pushV(handle.f());
    sent([] { rts_menuShowOptionAll(1); });
    EXPECT_FALSE(dialog()->options->next->hidden());
    op_pushV(handle.f());
    sent([] { rts_menuHideOptionAll(1); });
    EXPECT_EQ(dialog()->currOption, nullptr);
    // With every option hidden the statement ends at once.
    EXPECT_EQ(doit(), -1);
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(Menu, BeforeMenuComesFirst) {
    ASSERT_EQ(menu("M", options({"Add"}), true), 0);
    EXPECT_EQ(choose(""), 3);  // BEFORE MENU before any key
    EXPECT_EQ(choose(RET), 1);
}

TEST_F(Menu, PagesOfANarrowWindow) {
    sent([] {
        ASSERT_EQ(windowCurrent("screen"), 0);
        TovWindow* w = TovWindow::newWindow("narrow");
        ASSERT_EQ(w->wOpen(5, 10, 4, 30), 0);
    });
    ASSERT_EQ(menu("Main", options({"Alpha", "Beta", "Gamma", "Delta", "Epsilon"})), 0);
    auto menuLine = [] {
        sent([] { windowRefresh(); });
        return row(5).substr(10, 30);
    };
    EXPECT_EQ(choose(RET), 1);
    EXPECT_EQ(menuLine(), "Main:   Alpha  Beta   ...     ");
    EXPECT_EQ(choose(RIGHT + RIGHT + RET), 3);
    EXPECT_EQ(menuLine(), "Main:   ...  Gamma   ...      ");
    EXPECT_EQ(choose(RIGHT + RET), 4);
    EXPECT_EQ(menuLine(), "Main:   ...  Delta  Epsilon   ");
    EXPECT_EQ(currWindow->lockCount, 1);
    sent([&] { dialogDestroyHandle(handle.f()->the_ObjectP()); });
    EXPECT_EQ(currWindow->menu, nullptr);
    EXPECT_EQ(windowClose("narrow"), 0);  // no lock left
}

TEST_F(Menu, AnOptionWiderThanTheLineIsShownCut) {
    sent([] {
        TovWindow* w = TovWindow::newWindow("tiny");
        ASSERT_EQ(w->wOpen(5, 10, 3, 20), 0);
    });
    std::string wide(40, 'W');
    ASSERT_EQ(menu("T", {{wide, "", "", 0}, {"Next", "", "", 0}}), 0);
    EXPECT_EQ(choose(RET), 1);
    sent([] { windowRefresh(); });
    EXPECT_EQ(row(5).substr(10, 20), "T:   WWWWWWWW  ...  ");
    EXPECT_EQ(choose(RIGHT + RET), 2);
    sent([] { windowRefresh(); });
    EXPECT_EQ(row(5).substr(10, 20), "T:   ...  Next      ");
}

TEST_F(Menu, WhatTheKeysCannotOverrun) {
    std::string longName(300, 'a');
    ASSERT_EQ(menu("M", {{longName, "", "", 0}, {longName + "b", "", "", 0}}), 0);
    DialogMenu* m = dialog();
    m->currOption = m->options;
    // 300 letters that keep matching two options: the typed letters are
    // bounded and start again.
    int rc = 0;
    sent([&] {
        for (int i = 0; i < 300; i++)
            rc |= m->useKey('a');
    });
    EXPECT_EQ(rc, 0);
    // A choice from the front end of an option the menu does not have.
    Ui::nextOption = 99;
    EXPECT_EQ(m->useKey(KC_NEXTOPTION), 0);
    EXPECT_EQ(m->useKey(KC_MENUENTER), 0);
    Ui::nextOption = 2;
    EXPECT_EQ(m->useKey(KC_NEXTOPTION), 1);
    EXPECT_EQ(m->currentEvent, 2);
    // The interrupt key does nothing in a menu.
    EXPECT_EQ(m->useKey(KC_INTERRUPT), 0);
}

TEST_F(Menu, TheTitleAndOptionsAreCopies) {
    Var title(Ch(10, "Original"));
    clearException();
    op_pushV(handle.f());
    op_pushV(title.f());
    for (Field* f : {n(2), t("Opt"), t("c"), n(0)})
        op_pushV(f);
    op_genList(4);
    sent([] { rts_menu(3); });
    ASSERT_EQ(title.f()->assignChar("Changed"), 0);
    EXPECT_EQ(dialog()->title, "Original");
    EXPECT_EQ(choose(RET), 1);
    EXPECT_EQ(line(0), "Original:   Opt");
}

// --- the front end ---------------------------------------------------------------------

class FrontEnd : public WithPeer<Menu> {
protected:
    void SetUp() override {
        WithPeer::SetUp();
        connected();
    }
    void TearDown() override {
        sent([&] { dialogDestroyHandle(handle.f()->the_ObjectP()); });
        WithPeer::TearDown();
    }
};

TEST_F(FrontEnd, MenuCommands) {
    std::vector<Option> opts = options({"Add", "Browse", "Gone"});
    opts[0].help = 12;
    ASSERT_EQ(menu("Main", opts, true), 0);
    EXPECT_EQ(dialog()->menuStyle, 2);
    ASSERT_EQ(dialog()->menuHideOption("Gone"), 0);
    EXPECT_EQ(doit(), 5);  // BEFORE MENU
    DialogMenu* m = dialog();
    m->window = currWindow;
    sent([&] { m->menuDisplay(); });
    EXPECT_THAT(sentLines(), ElementsAre("MenuCreate \"Main\" H 0 1",
                                         "MenuFieldCreate \"Add\" H 1 12 \"about Add\"",
                                         "MenuFieldCreate \"Browse\" H 2 0 \"about Browse\"",
                                         "MenuActivate \"Main\" Normal"));
    EXPECT_EQ(currWindow->menu, m);
    sent([&] { setCurrMf(m, m->options->next, 1); });
    EXPECT_THAT(sentLines(), ElementsAre("MenuFieldSelect \"Browse\" 2"));
    sent([&] { dialogDestroyHandle(handle.f()->the_ObjectP()); });
    EXPECT_THAT(sentLines(), ElementsAre("MenuDestroy \"Main\""));
}

const char* const LABEL_FORM = R"(DATABASE formonly
SCREEN
{
 A [a    ]  B [b    ]
}
END
ATTRIBUTES
a = formonly.a TYPE CHAR, KEY F2 = "Field key";
b = formonly.b TYPE CHAR;
END
)";

TEST_F(FrontEnd, KeyLabelsFollowTheField) {
    std::string res = "key.f1.text = \"Help me\"\n";
    Res::resLoadText(res.data(), res.size());
    KeyVal::init();
    showForm("labels", LABEL_FORM);
    peer.sent();
    Var a(Ch(5, nullptr)), b(Ch(5, nullptr));
    clearException();
    op_pushV(handle.f());
    for (Field* f : {a.f(), b.f()})
        op_pushV(f);
    op_genList(2);
    op_pushV(n(0));
    for (Field* f : {t("a"), t("b")})
        op_pushV(f);
    op_genList(2);
    // BEFORE FIELD a b; ON KEY (F1) with a label, (F2) labelled by the
    // field, (F3) with none.
    for (Field* f : {n(1), t("a b"), n(0), t("F1"), n(0), t("F2"), n(0), t("F3")})
        op_pushV(f);
    op_genList(8);
    op_genList(0);
    sent([] { rts_input(6); });
    ASSERT_EQ(status, 0);
    peer.sent();
    EXPECT_EQ(doit(), 1);  // BEFORE FIELD a
    std::vector<std::string> shown = sentLines();
    EXPECT_THAT(std::vector<std::string>(shown.end() - 4, shown.end()),
                ElementsAre("ButtonFrameCreate", "ButtonCreate F1 \"Help me\"",
                            "ButtonCreate F2 \"\"", "ButtonSet F2 \"Field key\""));
    // In field b the key shows its own label again.
    op_pushV(handle.f());
    op_pushV(t("b"));
    sent([] { rts_dialogNextField(2); });
    EXPECT_EQ(doit(), 1);
    shown = sentLines();
    EXPECT_EQ(shown.back(), "ButtonSet F2 \"\"");
    // A label set by the program.
    op_pushV(handle.f());
    for (Field* f : {t("f1"), t("Other")})
        op_pushV(f);
    sent([] { dialog_X_keysetlabel(3); });
    EXPECT_THAT(sentLines(), ElementsAre("ButtonSet F1 \"Other\""));
    // Showing the same list again sends nothing.
    Dialog* input = (*handle.f()->the_ObjectP())->castDialog();
    EXPECT_EQ(input->keys.okDisplay(0), 0);
    EXPECT_THAT(sentLines(), ElementsAre());
    sent([&] { dialogDestroyHandle(handle.f()->the_ObjectP()); });  // before its variables
    std::string none = "key.f1.text = \"\"\n";
    Res::resLoadText(none.data(), none.size());
    KeyVal::init();
}

}  // namespace

// The dialog base and the field dialogs in process: INPUT set up by its
// builtin, run by rts_dialogDoit with keys from a pipe, the events it hands
// back in order; the action and attribute lists, default keys, the key
// test, the handle's life, currentDialog, NEXT FIELD, field order and the
// field queries.
#include <gmock/gmock.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogkit.h"
#include "dialogs/dbuiltins.h"
#include "dialogs/input.h"
#include "foundation/res.h"
#include "pcode/interp.h"
#include "screen/window.h"
#include "terminal/keycodes.h"
#include "terminal/ttyinkey.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// a and b share a line, with c, d and e below each other. d is NOENTRY and e is AUTONEXT, and the
// screen record rec holds a and b; the field-order, skipping and record-name tests rely on this
// layout.
const char* const FIELDS_FORM = R"(DATABASE formonly
SCREEN
{
 A [a    ]   B [b    ]
 C [c    ]
 D [d    ]
 E [e    ]
}
END
ATTRIBUTES
a = formonly.a TYPE CHAR;
b = formonly.b TYPE CHAR;
c = formonly.c TYPE INTEGER;
d = formonly.d TYPE CHAR, NOENTRY;
e = formonly.e TYPE CHAR, AUTONEXT;
END
INSTRUCTIONS
SCREEN RECORD rec (formonly.a, formonly.b)
END
)";

// Keys of the test terminal.
const std::string TAB = "\t", RET = "\r", ESC = "\x1b", F1 = "\x1bOP", UP = "\x1bOA",
                  DOWN = "\x1bOB", LEFT = "\x1bOD", RIGHT = "\x1bOC";

// The event numbers of the action list the tests give INPUT.
enum : int { EV_BF = 1, EV_AF = 2, EV_BI = 3, EV_AI = 4, EV_KEY = 5 };

// Each test starts with the arrow keys known to the terminal and the five-field form shown. The
// statement variables are members, so the cases of one test share them.
class Input : public StatementTest {
protected:
    // a, b and e are null CHAR(5), c is a null INTEGER, and d starts as "dd".
    Var a{Ch(5, nullptr)}, b{Ch(5, nullptr)}, c{In(nullptr)}, d{Ch(5, "dd")}, e{Ch(5, nullptr)};

    void SetUp() override {
        StatementTest::SetUp();
        // The test terminal with the arrow keys.
        freshScreen("kl=\\EOD:kr=\\EOC:");
        showForm("fields", FIELDS_FORM);
    }

    // Null when the handle holds no object; the handle is emptied when a statement ends or is
    // destroyed.
    Dialog* dialog() {
        return *handle.f()->the_ObjectP() ? (*handle.f()->the_ObjectP())->castDialog() : nullptr;
    }
    DialogF* fieldDialog() { return dialog() ? dialog()->castDialogF() : nullptr; }

    // INPUT a, b, c, d, e FROM the fields with the test's actions
    // (BEFORE FIELD 1, AFTER FIELD 2, BEFORE INPUT 3, AFTER INPUT 4, ON
    // KEY (F1) 5): the status it left.
    int input(const char* onKeys = "F1", const char* before = "a b c d e") {
        // Pushes the six arguments of rts_input in order: the handle, the variables, a 0 flag, the
        // field names, the action list and an empty attribute list.
        clearException();
        op_pushV(handle.f());
        list({a.f(), b.f(), c.f(), d.f(), e.f()});
        op_pushV(k(Sm("0")));
        list({k(Txt("a")), k(Txt("b")), k(Txt("c")), k(Txt("d")), k(Txt("e"))});
        // Code and name pairs, where each pair's event is its place in the list. Code 1 gives
        // event 1, code 6 gives 2, code 3 gives 3, code 8 gives 4, and code 0 with the key names
        // gives 5, matching the enum above.
        list({k(Sm("1")), k(Txt(before)), k(Sm("6")), k(Txt("a b c d e")), k(Sm("3")), k(Sm("8")),
              k(Sm("0")), k(Txt(onKeys))});
        list({});
        sent([] { rts_input(6); });
        EXPECT_EQ(stDepth(), 0);
        return status;
    }
    // One step of the dialog: it returns the event number left in rtsAccu, or a number below 1
    // once the statement has ended.
    int doit() {
        op_pushV(handle.f());
        sent([] { rts_dialogDoit(1); });
        return rtsAccu;
    }
    // Gives "?" when there is no field dialog or no current field.
    std::string fieldName() {
        DialogF* f = fieldDialog();
        return f && f->currField ? f->currField->formField->name.get() : "?";
    }
    // Runs the dialog to its end with the keys; each event as a word and
    // the field it happened in. AFTER INPUT leaves the statement; the
    // handler runs at each event before the next rts_dialogDoit.
    std::vector<std::string> run(const std::string& keys,
                                 const std::function<void(int)>& handler = {}) {
        type(keys);
        std::vector<std::string> log;
        // Indexed by event number. Entry 0 is never used, because an event below 1 ends the loop.
        static const char* const names[] = {"", "BF", "AF", "BI", "AI", "KEY"};
        // At most 40 steps, so a dialog that never ends fails instead of hanging.
        for (int n = 0; n < 40; n++) {
            int ev = doit();
            if (ev < 1) {
                log.push_back("end");
                break;
            }
            log.push_back(std::string(ev <= 5 ? names[ev] : "?") + " " + fieldName());
            if (handler)
                handler(ev);
            // Destroying the handle at AFTER INPUT leaves the statement the way a program's exit
            // does, and no further step runs.
            if (ev == EV_AI) {
                sent([&] { dialogDestroyHandle(handle.f()->the_ObjectP()); });
                log.push_back("exit");
                break;
            }
        }
        return log;
    }
};

// The tab from c skips the NOENTRY field d. The fourth tab leaves the last field, e, and ends the
// input, so AFTER INPUT follows e's AFTER FIELD; e stays null because nothing was typed into it.
TEST_F(Input, TabThroughTheFieldsToTheEnd) {
    ASSERT_EQ(input(), 0);
    EXPECT_THAT(run("x" + TAB + "y" + TAB + "12" + TAB + TAB),
                ElementsAre("BI a", "BF a", "AF a", "BF b", "AF b", "BF c", "AF c", "BF e", "AF e",
                            "AI e", "exit"));
    EXPECT_EQ(a.f()->tmpChar(0), std::string("x"));
    EXPECT_EQ(b.f()->tmpChar(0), std::string("y"));
    EXPECT_EQ(c.f()->the_long(), 12);
    EXPECT_TRUE(e.f()->isNull());
}

TEST_F(Input, MovesByKeyAndFieldOrder) {
    struct Case {
        const char* name;
        int fieldOrder;  // OPTIONS FIELD ORDER (code 16)
        int wrap;        // OPTIONS INPUT WRAP
        std::string keys;
        std::vector<std::string> events;
    };
    // With field order 0, down and up go to the nearest field below or above: a to c, then c to e
    // past the NOENTRY d. With field order 1 they act as next and previous. Left at a field's
    // start goes back to the previous entry field; in the first field it stays unless wrap is on.
    // An interrupt gives no AFTER FIELD. Filling the five cells of the AUTONEXT field e leaves it.
    // F1 raises the ON KEY event and the cursor stays in the field.
    const Case cases[] = {
        {"Return and right arrow at the end",
         1,
         0,
         RET + "ab" + RIGHT + RIGHT + RIGHT + RIGHT + RIGHT + RIGHT + ESC,
         {"BI a", "BF a", "AF a", "BF b", "AF b", "BF c", "AF c", "AI c", "exit"}},
        {"down and up as next and previous",
         1,
         0,
         DOWN + DOWN + UP + ESC,
         {"BI a", "BF a", "AF a", "BF b", "AF b", "BF c", "AF c", "BF b", "AF b", "AI b", "exit"}},
        {"the nearest field above and below",
         0,
         0,
         DOWN + DOWN + UP + UP + ESC,
         {"BI a", "BF a", "AF a", "BF c", "AF c", "BF e", "AF e", "BF c", "AF c", "BF a", "AF a",
          "AI a", "exit"}},
        {"left at the start goes back; NOENTRY is skipped",
         1,
         0,
         TAB + TAB + TAB + LEFT + ESC,
         {"BI a", "BF a", "AF a", "BF b", "AF b", "BF c", "AF c", "BF e", "AF e", "BF c", "AF c",
          "AI c", "exit"}},
        {"left in the first field stays",
         1,
         0,
         LEFT + ESC,
         {"BI a", "BF a", "AF a", "BF a", "AF a", "AI a", "exit"}},
        {"input wrap",
         1,
         1,
         LEFT + TAB + ESC,
         {"BI a", "BF a", "AF a", "BF e", "AF e", "BF a", "AF a", "AI a", "exit"}},
        {"interrupt: no AFTER FIELD",
         1,
         0,
         TAB + "z",
         {"BI a", "BF a", "AF a", "BF b", "AI b", "exit"}},
        {"autonext when the field is full",
         1,
         0,
         TAB + TAB + TAB + "12345" + ESC,
         {"BI a", "BF a", "AF a", "BF b", "AF b", "BF c", "AF c", "BF e", "AF e", "AI e", "exit"}},
        {"ON KEY in a field",
         1,
         0,
         TAB + F1 + ESC,
         {"BI a", "BF a", "AF a", "BF b", "KEY b", "AF b", "AI b", "exit"}},
    };
    // Both options are set before each case's setup, so no case depends on the options the case
    // before left.
    for (const Case& k : cases) {
        sent([&] {
            optionsSet(OPT_FIELD_ORDER, k.fieldOrder);
            optionsSet(OPT_INPUT_WRAP, k.wrap);
        });
        ASSERT_EQ(input(), 0) << k.name;
        EXPECT_THAT(run(k.keys), ElementsAreArray(k.events)) << k.name;
    }
}

// The smallest setup: one variable, flag 1, the field a, and empty action and attribute lists.
// With no AFTER INPUT to hand back, the accept key ends the statement in the first step: the step
// returns -1, the handle is emptied, the typed text is stored and the window's lock count is back
// at 0.
TEST_F(Input, WithoutAnAfterHandlerAcceptEndsTheStatement) {
    clearException();
    op_pushV(handle.f());
    list({a.f()});
    op_pushV(k(Sm("1")));
    list({k(Txt("a"))});
    list({});
    list({});
    sent([] { rts_input(6); });
    type("ok" + ESC);
    EXPECT_EQ(doit(), -1);
    EXPECT_EQ(*handle.f()->the_ObjectP(), nullptr);
    EXPECT_EQ(a.f()->tmpChar(0), std::string("ok"));
    EXPECT_EQ(currWindow->lockCount, 0);
}

// "x" cannot be stored in the INTEGER field c. The tab after it keeps the cursor in c without
// running AFTER FIELD, so AF c appears only once, after "5" has replaced the "x".
TEST_F(Input, AStoreErrorKeepsTheCursorInTheField) {
    ASSERT_EQ(input(), 0);
    EXPECT_THAT(run(TAB + TAB + "x" + TAB + "5" + TAB + ESC),
                ElementsAre("BI a", "BF a", "AF a", "BF b", "AF b", "BF c", "AF c", "BF e", "AF e",
                            "AI e", "exit"));
    EXPECT_EQ(c.f()->the_long(), 5);  // "5" typed at column 0 replaced the "x"
}

TEST_F(Input, NextField) {
    ASSERT_EQ(input(), 0);
    int calls = 0;
    auto events = run(TAB + ESC, [&](int ev) {
        // Only the first BEFORE FIELD of b sends the cursor to e. The next event is then e's
        // BEFORE FIELD, without b's AFTER FIELD, and calls keeps later events from repeating the
        // jump.
        if (ev != EV_BF || fieldName() != "b" || calls++)
            return;
        op_pushV(handle.f());
        op_pushV(k(Txt("e")));
        sent([] { rts_dialogNextField(2); });
    });
    EXPECT_THAT(events,
                ElementsAre("BI a", "BF a", "AF a", "BF b", "BF e", "AF e", "AI e", "exit"));

    ASSERT_EQ(input(), 0);
    events = run(ESC, [&](int ev) {
        if (ev != EV_BI)
            return;
        op_pushV(handle.f());
        sent([] { rts_dialogNextFieldPrev(1); });  // from the first field: the last one
    });
    EXPECT_THAT(events, ElementsAre("BI a", "BF e", "AF e", "AI e", "exit"));

    // An unknown field ends the statement with -1119.
    ASSERT_EQ(input(), 0);
    // With no keys at all, the first step still returns BEFORE INPUT.
    type("");
    EXPECT_EQ(doit(), EV_BI);
    op_pushV(handle.f());
    op_pushV(k(Txt("nosuch")));
    clearException();
    sent([] { rts_dialogNextField(2); });
    EXPECT_EQ(status, DLG_ERR_NEXT_FIELD);
    EXPECT_EQ(exeptionClass, EXC_ERROR);
    // The raised NEXT FIELD error ends the statement at the next step and empties the handle.
    EXPECT_EQ(doit(), -1);
    EXPECT_EQ(*handle.f()->the_ObjectP(), nullptr);
}

TEST_F(Input, SetupErrorsAreRaisedOnceAndEndTheStatement) {
    struct Case {
        const char* name;
        std::function<void()> push;
        int status;
    };
    // Pushes a whole setup except the call: the handle, the variables, flag 0, the field names,
    // the actions and an empty attribute list. The case of a line outside the field calls
    // rts_input itself, so the loop calls it only while arguments remain on the stack.
    auto plain = [&](std::initializer_list<Field*> targets, std::initializer_list<Field*> fields,
                     std::initializer_list<Field*> actions) {
        op_pushV(handle.f());
        list(targets);
        op_pushV(k(Sm("0")));
        list(fields);
        list(actions);
        list({});
    };
    const Case cases[] = {
        {"more fields than variables",
         [&] {
             plain({a.f()}, {k(Txt("a")), k(Txt("b"))}, {});
         },
         DLG_ERR_PAIRS},
        {"more variables than fields",
         [&] {
             plain({a.f(), b.f()}, {k(Txt("a"))}, {});
         },
         DLG_ERR_PAIRS},
        {"an unknown field", [&] { plain({a.f()}, {k(Txt("zz"))}, {}); }, FORM_ERR_NO_FIELD},
        {"a line outside the field",
         [&] {
             op_pushV(handle.f());
             list({a.f()});
             op_pushV(k(Sm("0")));
             SF sf{"a", 3};
             static Field ref;
             ref = Field{reinterpret_cast<char*>(&sf), &Field::FT_SF};
             op_pushV(&ref);
             op_genList(1);
             list({});
             list({});
             sent([] { rts_input(6); });
         },
         DLG_ERR_ROW},
        {"AFTER FIELD of a field not in the statement",
         [&] {
             plain({a.f()}, {k(Txt("a"))}, {k(Sm("6")), k(Txt("b"))});
         },
         DLG_ERR_FIELD},
    };
    for (const Case& k : cases) {
        clearException();
        k.push();
        if (stDepth() > 0)
            sent([] { rts_input(6); });
        EXPECT_EQ(status, k.status) << k.name;
        EXPECT_EQ(exeptionClass, EXC_ERROR) << k.name;
        ASSERT_NE(dialog(), nullptr) << k.name;  // kept with status 1
        EXPECT_EQ(dialog()->status, 1) << k.name;
        clearException();
        EXPECT_EQ(doit(), -1) << k.name;  // ends without running
        // The error is raised only once: the ending step leaves no new exception, empties the
        // handle and leaves the window's lock count at 0.
        EXPECT_EQ(exeptionClass, 0) << k.name;
        EXPECT_EQ(dialog(), nullptr) << k.name;
        EXPECT_EQ(currWindow->lockCount, 0) << k.name;
    }
}

TEST_F(Input, ActionListsAndKeys) {
    // ON KEY names in either case, unknown names skipped, an empty word
    // ending the list.
    ASSERT_EQ(input("a F1 nosuch F2  F3"), 0);
    Dialog* dlg = dialog();
    std::vector<int> registered;
    for (Onkey* o = dlg->keys.first; o; o = o->next)
        registered.push_back(o->key);
    // Three keys are registered: "a" became 'A', "nosuch" was dropped, and F3, after the empty
    // word, is missing.
    EXPECT_THAT(registered, ::testing::UnorderedElementsAre('A', KC_F1, kcFunction(2)));
    // testUserKey matches a letter in either case. On a match it returns 1 and sets currentEvent
    // to the key's event, 5.
    for (int key : {int('a'), int('A'), KC_F1}) {
        dlg->currentEvent = 0;
        EXPECT_EQ(dlg->testUserKey(key), 1) << key;
        EXPECT_EQ(dlg->currentEvent, EV_KEY);
    }
    EXPECT_EQ(dlg->testUserKey('b'), 0);
    // events holds the event numbers of BEFORE INPUT (3) and AFTER INPUT (4); a kind without a
    // handler, such as ACT_ROW_LEFT, holds 0.
    EXPECT_EQ(dlg->events[ACT_BEFORE], EV_BI);
    EXPECT_EQ(dlg->events[ACT_AFTER], EV_AI);
    EXPECT_EQ(dlg->events[ACT_ROW_LEFT], 0);
    // The keys are in display order.
    for (Onkey* o = dlg->keys.first; o && o->next; o = o->next)
        EXPECT_LE(o->order, o->next->order);
}

TEST_F(Input, AKeyRegisteredTwiceFiresTheSameActionEveryTime) {
    // Each setup replaces the dialog before it on the same handle. Each time, F1 is named in three
    // pairs and fires the third pair's event.
    for (int n = 0; n < 5; n++) {
        clearException();
        op_pushV(handle.f());
        list({a.f()});
        op_pushV(k(Sm("0")));
        list({k(Txt("a"))});
        list({k(Sm("0")), k(Txt("F2 F1")), k(Sm("0")), k(Txt("F1")), k(Sm("0")), k(Txt("F3 F1"))});
        list({});
        sent([] { rts_input(6); });
        dialog()->currentEvent = 0;
        ASSERT_EQ(dialog()->testUserKey(KC_F1), 1);
        EXPECT_EQ(dialog()->currentEvent, 3);  // the newest registration
    }
}

TEST_F(Input, ActionCodesOutsideTheTableTouchNothing) {
    for (const char* code : {"11", "-1", "-200"}) {
        op_pushV(handle.f());
        list({a.f()});
        op_pushV(k(Sm("0")));
        list({k(Txt("a"))});
        list({k(Sm(code))});
        list({});
        // Each code is outside the action table and makes the setup throw InternalError. stDecr
        // then drops the arguments that the interrupted call left on the stack, so the next round
        // starts with an empty stack.
        sent([] { EXPECT_THROW(rts_input(6), InternalError); });
        stDecr(stDepth());
    }
}

TEST_F(Input, DefaultKeysGetLabelsButNeverFire) {
    // Default keys come from the Input.defKeys resource, a comma list in which blanks are allowed
    // and unknown names are dropped. They are registered with event -1, which testUserKey does not
    // fire.
    std::string res = "Input.defKeys = \"F5, nosuch,F6\"\n";
    Res::resLoadText(res.data(), res.size());
    ASSERT_EQ(input(), 0);
    int defaults = 0;
    for (Onkey* o = dialog()->keys.first; o; o = o->next)
        if (o->event == -1) {
            defaults++;
            EXPECT_TRUE(o->key == kcFunction(5) || o->key == kcFunction(6));
        }
    EXPECT_EQ(defaults, 2);
    EXPECT_EQ(dialog()->testUserKey(kcFunction(5)), 0);
    // Sets the resource back to empty, so later dialogs get no default keys.
    std::string none = "Input.defKeys = \"\"\n";
    Res::resLoadText(none.data(), none.size());
}

TEST_F(Input, TheHandleAndCurrentDialog) {
    // A null handle: event -1 and nothing else.
    rtsAccu = 7;
    // rtsAccu was set to 7 to show that a step on a null handle overwrites it with -1.
    EXPECT_EQ(doit(), -1);
    EXPECT_EQ(rtsEventNo, -1);

    // Numbers rise by one per dialog.
    ASSERT_EQ(input(), 0);
    // Each new dialog's number is one above the one before. Setting up on the same handle ends the
    // old dialog, so only one lock on the window remains.
    int first = dialog()->dialogNumber;
    ASSERT_EQ(input(), 0);  // the handle's old dialog goes
    EXPECT_EQ(dialog()->dialogNumber, first + 1);
    EXPECT_EQ(currWindow->lockCount, 1);

    // An inner statement run from a handler: currentDialog comes back to
    // the outer one when the inner one ends.
    type("");
    EXPECT_EQ(doit(), EV_BI);
    Dialog* outer = dialog();
    EXPECT_EQ(currentDialog, outer);
    // The inner statement has its own handle and no actions, so the escape ends it in its first
    // step.
    Var inner{Handle()}, x{Ch(5, nullptr)};
    op_pushV(inner.f());
    list({x.f()});
    op_pushV(k(Sm("0")));
    list({k(Txt("b"))});
    list({});
    list({});
    sent([] { rts_input(6); });
    type(ESC);
    op_pushV(inner.f());
    sent([] { rts_dialogDoit(1); });
    EXPECT_EQ(rtsAccu, -1);
    // currentDialog is back to the outer dialog, and the window's lock count is unchanged at 1.
    EXPECT_EQ(currentDialog, outer);
    EXPECT_EQ(currWindow->lockCount, 1);

    // A setup that reuses the running statement's handle: nothing dangles.
    ASSERT_EQ(input(), 0);
    // Setting up again on the running statement's handle ends that statement, and currentDialog is
    // cleared rather than left pointing at it.
    EXPECT_EQ(currentDialog, nullptr);
    sent([&] { dialogDestroyHandle(handle.f()->the_ObjectP()); });
    EXPECT_EQ(currWindow->lockCount, 0);
}

// A dialog whose run fails.
class Failing : public Dialog {
public:
    // Returns a negative status instead of an event number.
    int doDialog() override { return -1234; }
};

TEST_F(Input, ARunErrorEndsTheStatementWithMinusOne) {
    *handle.f()->the_ObjectP() = new Failing;
    // Status 0 lets the step run the dialog, unlike the status 1 that a failed setup leaves.
    dialog()->status = 0;
    rtsAccu = 3;  // the event of an earlier handler
    clearException();
    EXPECT_EQ(doit(), -1);  // not 3: no handler runs again
    // The negative result becomes the statement's error status, and the handle is emptied.
    EXPECT_EQ(status, -1234);
    EXPECT_EQ(exeptionClass, EXC_ERROR);
    EXPECT_EQ(*handle.f()->the_ObjectP(), nullptr);
}

TEST_F(Input, TheEndOfTheKeysEndsTheDialogOnce) {
    ASSERT_EQ(input(), 0);
    // No accept key: the end of input acts as an interrupt.
    EXPECT_THAT(run("abc"), ElementsAre("BI a", "BF a", "AI a", "exit"));
    // The interrupt stores nothing, so a stays null although "abc" was typed, and ttyEndOfInput
    // records that the keys ran out.
    EXPECT_TRUE(a.f()->isNull());
    EXPECT_EQ(ttyEndOfInput, 1);
}

TEST_F(Input, FieldQueries) {
    ASSERT_EQ(input(), 0);
    std::vector<std::string> seen;
    run("ab" + TAB + ESC, [&](int ev) {
        DialogF* f = fieldDialog();
        // Queried at b's BEFORE FIELD, after "ab" was typed into a. touched is 1 for a and for
        // rec.*, whose record holds a, and 0 for b and c. infield is true for b, rec.b and
        // formonly.b, and false for a shortened or lengthened record name and for a. An unknown
        // field's buffer is empty.
        if (ev == EV_BF && fieldName() == "b") {
            seen.push_back(std::to_string(f->touched("a")) + std::to_string(f->touched("b")) +
                           std::to_string(f->touched("rec.*")) + std::to_string(f->touched("c")));
            seen.push_back(f->getFldBuf("a"));
            seen.push_back(
                std::to_string(DialogF::infield("b")) + std::to_string(DialogF::infield("rec.b")) +
                std::to_string(DialogF::infield("formonly.b")) +
                std::to_string(DialogF::infield("re.b")) +
                std::to_string(DialogF::infield("recx.b")) + std::to_string(DialogF::infield("a")));
            seen.push_back(f->getFldBuf("nosuch"));
        }
    });
    EXPECT_THAT(seen, ElementsAre("1010", "ab", "111000", ""));
}

TEST_F(Input, FrontEndJumpsWalkFieldByField) {
    ASSERT_EQ(input(), 0);
    type("");
    EXPECT_EQ(doit(), EV_BI);
    DialogF* f = fieldDialog();
    // The cursor is placed in a directly, without events, so the walk starts from the first field.
    f->setCurrFF(f->fields);  // in a
    Edit* target = f->findFF("e");
    Dialog::fieldOrder = 1;
    // With field order 1, the jump to e is a code list ending in 0.
    const int* p = f->but1Commands(target);
    std::vector<int> codes;
    for (; *p; p++)
        codes.push_back(*p);
    // a, b and c are passed: three AFTER/BEFORE FIELD pairs; d is no stop.
    EXPECT_THAT(codes, ElementsAre(9, 2, 5, 6, 9, 2, 5, 6, 9, 2, 5, 6, 7));
    f->setCurrFF(target);
    // Going back from e to b passes c and b, and the second code of each group differs from the
    // forward walk.
    p = f->but1Commands(f->findFF("b"));
    codes.clear();
    for (; *p; p++)
        codes.push_back(*p);
    EXPECT_THAT(codes, ElementsAre(9, 3, 5, 6, 9, 3, 5, 6, 7));  // b and c back
    Dialog::fieldOrder = 0;
    // With field order 0 there is no walk: coAutoNext is returned and the target is kept in
    // targetField.
    EXPECT_EQ(f->but1Commands(f->fields), coAutoNext);
    EXPECT_EQ(f->targetField, f->fields);
}

TEST_F(Input, TheStatementsAttributeAndHelp) {
    clearException();
    op_pushV(handle.f());
    list({a.f(), b.f()});
    op_pushV(k(Sm("0")));
    list({k(Txt("a")), k(Txt("b"))});
    list({});
    // ATTRIBUTE (REVERSE, UNDERLINE) in two code-3 pairs, HELP 42, and a
    // code the list does not know.
    list({k(Sm("3")), k(Sm("16")), k(Sm("7")), k(Sm("3")), k(Sm("32")), k(Sm("5")), k(Sm("42"))});
    sent([] { rts_input(6); });
    ASSERT_EQ(status, 0);
    // The two ATTRIBUTE values are or-ed, 16 | 32 = 0x30, and the first field's entry takes the
    // same attribute. The unknown code 7 is passed over.
    EXPECT_EQ(dialog()->attribute, 0x30);
    EXPECT_EQ(dialog()->helpNumber, 42);
    DialogF* f = fieldDialog();
    EXPECT_EQ(f->fields->entry->attribute, 0x30);
    // With a HELP number the help key gets a label.
    bool help = false;
    for (Onkey* o = dialog()->keys.first; o; o = o->next)
        help |= o->key == KC_HELP && o->event == -1;
    EXPECT_TRUE(help);
    ArgList none;
    // getAttr of an empty list returns the default it is given, 16 here.
    EXPECT_EQ(getAttr(none, 16), 16);
}

TEST_F(Input, NoFieldToEnterEndsTheStatementAlsoWithWrap) {
    // Wrap is on, yet the statement ends with BEFORE INPUT, d's BEFORE FIELD and AFTER INPUT,
    // without any AFTER FIELD.
    sent([] { optionsSet(OPT_INPUT_WRAP, 1); });
    clearException();
    op_pushV(handle.f());
    list({d.f()});
    op_pushV(k(Sm("0")));
    list({k(Txt("d"))});
    list({k(Sm("1")), k(Txt("d")), k(Sm("6")), k(Txt("d")), k(Sm("3")), k(Sm("8"))});
    list({});
    sent([] { rts_input(6); });
    ASSERT_EQ(status, 0);
    // No key is read: the only field is NOENTRY.
    EXPECT_THAT(run(""), ElementsAre("BI d", "BF d", "AI d", "exit"));
}

TEST_F(Input, DisplayToAndTheKeyBuiltins) {
    // Pool counts of Obj and Edit taken before DISPLAY TO. Equal counts afterwards show that the
    // statement left no object or edit behind.
    uint32_t objects = PoolCounted<Obj>::cNew - PoolCounted<Obj>::cDelete;
    uint32_t edits = PoolCounted<Edit>::cNew - PoolCounted<Edit>::cDelete;
    clearException();
    list({k(Txt("hi")), k(In("42"))});
    list({k(Txt("a")), k(Txt("c"))});
    list({});
    sent([] { rts_displayTo(3); });
    EXPECT_EQ(status, 0);
    sent([] { windowRefresh(); });
    // In their five cells, a shows "hi" aligned left and c shows 42 aligned right.
    EXPECT_EQ(row(2).substr(4, 5), "hi   ");
    EXPECT_EQ(row(3).substr(4, 5), "   42");
    EXPECT_EQ(PoolCounted<Obj>::cNew - PoolCounted<Obj>::cDelete, objects);
    EXPECT_EQ(PoolCounted<Edit>::cNew - PoolCounted<Edit>::cDelete, edits);
    // An unknown field: raised, nothing shown.
    list({k(Txt("x"))});
    list({k(Txt("nosuch"))});
    list({});
    sent([] { rts_displayTo(3); });
    EXPECT_EQ(status, FORM_ERR_NO_FIELD);

    op_pushV(k(Txt("F1")));
    // tov_keyval turns a key name into its key code, and an unknown name into null.
    sent([] { tov_keyval(1); });
    EXPECT_EQ(stPop()->the_short(), KC_F1);
    op_pushV(k(Txt("nosuch")));
    sent([] { tov_keyval(1); });
    EXPECT_TRUE(stPop()->isNull());
    // tov_lastkey returns Dialog::dialogLastKey.
    Dialog::dialogLastKey = KC_TAB;
    sent([] { tov_lastkey(0); });
    EXPECT_EQ(stPop()->the_short(), KC_TAB);
    sent([] { tov_getcursor(0); });
    EXPECT_EQ(stPop()->the_short(), -1);  // no dialog
    // The field name is null outside a dialog.
    sent([] { dialog_F_fieldname(0); });
    EXPECT_TRUE(stPop()->isNull());
}

// The extension builtins on the running dialog, called from its event
// blocks as a program would.
TEST_F(Input, ExtensionBuiltinsReachTheCurrentField) {
    // Calls an extension builtin that must push one result, and returns that result as text, or
    // "NULL" for a null value.
    auto text = [&](int (*fn)(int), std::initializer_list<Field*> args) {
        clearException();
        for (Field* f : args)
            op_pushV(f);
        sent([&] { EXPECT_EQ(fn(static_cast<int>(args.size())), 1); });
        Field* r = stPop();
        return r->isNull() ? std::string("NULL") : std::string(r->tmpChar(0));
    };
    // Calls a builtin that must push nothing, and checks that the stack is left empty.
    auto none = [&](int (*fn)(int), std::initializer_list<Field*> args) {
        clearException();
        for (Field* f : args)
            op_pushV(f);
        sent([&] { EXPECT_EQ(fn(static_cast<int>(args.size())), 0); });
        EXPECT_EQ(stDepth(), 0);
    };
    // Outside any dialog.
    EXPECT_EQ(text(formfield_F_getoption, {k(Txt("color"))}), "NULL");
    // Outside a dialog, an option reads as null, the touched flag reads as 0, and setting a key
    // label pushes nothing.
    EXPECT_EQ(text(tov_buffertouched, {}), "0");
    none(dialog_F_setkeylabel, {k(Txt("F1")), k(Txt("ignored"))});

    ASSERT_EQ(input(), 0);
    std::vector<std::string> seen;
    std::vector<std::string> log = run("xy" + TAB + "z" + ESC, [&](int ev) {
        if (ev != EV_BF && ev != EV_AF)
            return;
        std::string at = (ev == EV_BF ? "BF " : "AF ") + fieldName();
        seen.push_back(at + " touched " + text(tov_buffertouched, {}));
        if (at != "BF b")
            return;
        // The field's options, items "name=value" separated by "^".
        ScreenField* sf = fieldDialog()->currField->screenField();
        // Options are set directly on the current screen field and then read by name; an unknown
        // name gives null.
        sf->options = Ident("color=red^width=3");
        EXPECT_EQ(text(formfield_F_getoption, {k(Txt("width"))}), "3");
        EXPECT_EQ(text(formfield_F_getoption, {k(Txt("nosuch"))}), "NULL");
        // The edit buffer set and read back; the cursor placed in it.
        none(dialog_X_setbuffer, {handle.f(), k(Txt("set"))});
        EXPECT_EQ(text(dialog_X_getbuffer, {handle.f()}), "set");
        none(dialog_X_setcursor, {handle.f(), k(Sm("3"))});
        EXPECT_EQ(text(tov_getcursor, {}), "3");
        none(dialog_X_setcursor, {handle.f(), k(Sm("1"))});  // 1 and below: unchanged
        EXPECT_EQ(text(tov_getcursor, {}), "3");
        // A key's label on the current dialog, and by handle.
        none(dialog_F_setkeylabel, {k(Txt("F1")), k(Txt("Help"))});
        none(dialog_X_keysetlabel, {handle.f(), k(Txt("nosuch")), k(Txt("x"))});
        // The label set with dialog_F_setkeylabel is on the running dialog's F1 key, and the
        // unknown key name given by handle is ignored.
        Onkey* f1 = dialog()->keys.first;
        while (f1 && f1->key != KC_F1)
            f1 = f1->next;
        ASSERT_NE(f1, nullptr);
        EXPECT_STREQ(f1->text, "Help");
        // dialog_X_fieldorder sets the static Dialog::fieldOrder.
        none(dialog_X_fieldorder, {handle.f(), k(Sm("1"))});
        EXPECT_EQ(Dialog::fieldOrder, 1);
    });
    EXPECT_THAT(log, ElementsAre("BI a", "BF a", "AF a", "BF b", "AF b", "AI b", "exit"));
    // The changed flag follows the typing in each field.
    EXPECT_THAT(
        seen, ElementsAre("BF a touched 0", "AF a touched 1", "BF b touched 0", "AF b touched 1"));
}

// tov_keysetlabel changes the key table's label that later dialogs take.
TEST_F(Input, KeyTableLabels) {
    // Sets a label in the key table through tov_keysetlabel, which pushes no result.
    auto setLabel = [&](const char* key, const char* label) {
        clearException();
        op_pushV(k(Txt(key)));
        op_pushV(k(Txt(label)));
        sent([] { EXPECT_EQ(tov_keysetlabel(2), 0); });
        EXPECT_EQ(stDepth(), 0);
    };
    setLabel("f7", "first");
    setLabel("f7", "Second label");  // the first copy is given back
    setLabel("nosuch", "ignored");
    // The table keeps the second label, and a dialog set up afterwards with ON KEY F7 takes it as
    // that key's text.
    EXPECT_STREQ(KeyVal::findTovName("f7")->label, "Second label");
    ASSERT_EQ(input("F7"), 0);
    Onkey* f7 = dialog()->keys.first;
    while (f7 && f7->key != kcFunction(7))
        f7 = f7->next;
    ASSERT_NE(f7, nullptr);
    EXPECT_STREQ(f7->text, "Second label");
    KeyVal::init();
}

}  // namespace

// The array dialogs in process: moving elements (each element, with what
// it holds, stays in the array once), the page of a screen array whose
// members have fewer lines than its first, paging to the last rows, an
// empty DISPLAY ARRAY, an insert into a full array, an interrupt leaving
// an untouched new row, INPUT ARRAY without a field to enter, ON KEY of
// the accept key in DISPLAY ARRAY, NEXT FIELD at a row event, a front end
// gone while an array dialog waits for a key.
#include <gmock/gmock.h>

#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialogkit.h"
#include "dialogs/array.h"
#include "dialogs/dbuiltins.h"
#include "pcode/interp.h"
#include "screen/window.h"
#include "terminal/keycodes.h"
#include "tests/frontend/peer.h"
#include "tests/lib/child.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const char* const ARRAY_FORM = R"(DATABASE formonly
SCREEN
{
[a    ] [b    ]
[a    ] [b    ]
[a    ] [b    ]
}
END
ATTRIBUTES
a = formonly.a TYPE INTEGER;
b = formonly.b TYPE CHAR;
END
INSTRUCTIONS
SCREEN RECORD sa[3] (formonly.a, formonly.b)
END
)";

const char* const NOENTRY_FORM = R"(DATABASE formonly
SCREEN
{
[a    ] [b    ]
[a    ] [b    ]
}
END
ATTRIBUTES
a = formonly.a TYPE INTEGER, NOENTRY;
b = formonly.b TYPE CHAR, NOENTRY;
END
INSTRUCTIONS
SCREEN RECORD sa[2] (formonly.a, formonly.b)
END
)";

const std::string TAB = "\t", ESC = "\x1b", DOWN = "\x1bOB", UP = "\x1bOA", F1 = "\x1bOP",
                  F2 = "\x1bOQ";

// An ARRAY[n] OF RECORD(a INTEGER, b CHAR(5)) of the test's own.
struct TestArray {
    FieldType intType{TY_INTEGER, 4, 0, nullptr, nullptr};
    FieldType charType{TY_CHAR, 6, 0, nullptr, nullptr};
    Member members[2] = {{0, &intType, "a"}, {4, &charType, "b"}};
    FieldType recordType{TY_RECORD, 12, 2, nullptr, members};
    FieldType arrayType;
    std::vector<char> store;
    Field field{};

    explicit TestArray(int n) : arrayType{TY_ARRAY, 12 * n, n, &recordType, nullptr} {
        store.assign(static_cast<size_t>(12 * n), 0);
        field = Field{store.data(), &arrayType};
        for (int i = 0; i < n; i++)
            set(i, i + 1);
    }
    Field member(int i, int m) {
        Field e, out;
        EXPECT_EQ(field.doSubArr(i, e), 0);
        EXPECT_EQ(e.doMember(m, out), 0);
        return out;
    }
    void set(int i, int a) {
        Field m = member(i, 0);
        fieldStore<int32_t>(m.data, a);
        m = member(i, 1);
        EXPECT_EQ(m.assignChar(("r" + std::to_string(a)).c_str()), 0);
    }
    int a(int i) { return member(i, 0).the_long(); }
    std::string b(int i) { return member(i, 1).tmpChar(0); }
    std::vector<int> as() {
        std::vector<int> out;
        for (int i = 0; i < arrayType.qual; i++)
            out.push_back(a(i));
        return out;
    }
};

class Arrays : public StatementTest {
protected:
    void SetUp() override {
        StatementTest::SetUp();
        freshScreen("k1=\\EOQ:kf=\\E[6~:kg=\\E[5~:");
    }
    DialogDisplayArray* dialog() {
        Obj* o = *handle.f()->the_ObjectP();
        return o ? dynamic_cast<DialogDisplayArray*>(o) : nullptr;
    }

    // What the terminal got while the statement ran.
    std::string output;

    // DISPLAY ARRAY (input < 0) or INPUT ARRAY (input 0: with defaults, 1:
    // WITHOUT DEFAULTS) of count rows with the action list; the keys
    // typed; each event the handler sees, as its number and arr_curr; the
    // event exitOn leaves the statement (EXIT); the end as "end" and
    // arr_count.
    std::vector<std::string> run(TestArray& arr, int count, int input, const std::string& keys,
                                 std::initializer_list<Field*> actions,
                                 const std::function<void(int)>& handler = {}, int exitOn = 0) {
        output.clear();
        clearException();
        DialogDisplayArray::glbArrCount = count;
        op_pushV(handle.f());
        op_pushV(&arr.field);
        if (input >= 0)
            op_pushV(k(Sm(input ? "1" : "0")));
        op_pushV(k(Txt("sa.*")));
        list(actions);
        list({});
        if (input >= 0)
            sent([] { rts_inputArray(6); });
        else
            sent([] { rts_displayArray(5); });
        EXPECT_EQ(status, 0);
        type(keys);
        std::vector<std::string> log;
        for (int n = 0; n < 60; n++) {
            op_pushV(handle.f());
            output += sent([] { rts_dialogDoit(1); });
            int ev = rtsAccu;
            if (ev < 1) {
                log.push_back("end " + std::to_string(DialogDisplayArray::glbArrCount));
                break;
            }
            log.push_back(std::to_string(ev) + "@" +
                          std::to_string(DialogDisplayArray::glbArrCurr + 1));
            if (handler)
                handler(ev);
            if (ev == exitOn) {
                sent([&] { dialogDestroyHandle(handle.f()->the_ObjectP()); });
                log.push_back("exit " + std::to_string(DialogDisplayArray::glbArrCount));
                break;
            }
        }
        return log;
    }
    std::string line(int y, int x = 0, int n = 15) { return at(y, x, n); }
};

TEST(MoveFromTo, EveryElementStaysOnce) {
    struct Case {
        int from, to;
        std::vector<int> after;
    };
    const Case cases[] = {
        {2, 1, {1, 3, 4, 5, 6, 2}},  // delete the second row
        {1, 2, {1, 6, 2, 3, 4, 5}},  // insert before the second row
        {0, 1, {6, 1, 2, 3, 4, 5}},  // insert at the top
        {5, 4, {1, 2, 3, 4, 6, 5}},  // delete the fifth of six
        {6, 5, {1, 2, 3, 4, 5, 6}},  // from past the end: nothing
        {3, 3, {1, 2, 3, 4, 5, 6}}, {4, 1, {1, 5, 6, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        TestArray arr(6);
        moveFromTo(&arr.field, c.from, c.to);
        EXPECT_THAT(arr.as(), ElementsAreArray(c.after)) << c.from << " " << c.to;
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(arr.b(i), "r" + std::to_string(arr.a(i)));
    }
}

TEST_F(Arrays, ThePageIsTheShortestMembersLineCount) {
    // A compiled form whose second member has a line less than the first.
    std::string path = compileForm("short", ARRAY_FORM);
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    std::string form = text.str();
    size_t at = form.find("b^2^0^9^0^5^3^");
    ASSERT_NE(at, std::string::npos);
    form.replace(at, 14, "b^2^0^9^0^5^2^");
    at = form.find("9^2^5\n");
    ASSERT_NE(at, std::string::npos);
    form.erase(at, 6);
    std::ofstream(path) << form;
    ASSERT_EQ(call(rts_formOpen, Txt("short"), Txt("short")), 0);
    ASSERT_EQ(call(rts_formDisplay, Txt("short"), codes({})), 0);
    TestArray arr(5);
    EXPECT_THAT(run(arr, 5, -1, DOWN + DOWN + DOWN + ESC, {k(Sm("4"))}),
                ElementsAre("1@1", "1@2", "1@3", "1@4", "end 5"));
    EXPECT_EQ(line(2, 0, 15), "[    3] [r3   ]");
    EXPECT_EQ(line(3, 0, 15), "[    4] [r4   ]");
    EXPECT_EQ(line(4, 0, 15), "[     ]        ");  // the line b does not have
}

TEST_F(Arrays, PagingToTheLastRows) {
    showForm("arr", ARRAY_FORM);
    TestArray arr(8);
    std::vector<std::string> shown;
    // Rows 1-3, 4-6, then only 7 and 8; a further page is refused. (The
    // screen is drawn at the next key read; the handler draws it first.)
    auto log =
        run(arr, 8, -1, "\x1b[6~\x1b[6~\x1b[6~" + UP + "\x1b[5~" + ESC, {k(Sm("4"))}, [&](int) {
            output += sent([] { windowRefresh(); });
            shown.push_back(line(2, 1, 5) + "|" + line(4, 1, 5));
        });
    EXPECT_THAT(log, ElementsAre("1@1", "1@4", "1@7", "1@7", "1@6", "1@3", "end 8"));
    EXPECT_THAT(shown, ElementsAre("    1|    3", "    4|    6", "    7|     ", "    7|     ",
                                   "    6|    8", "    3|    5"));
    EXPECT_NE(output.find("There are no more rows in that direction."), std::string::npos);
}

TEST_F(Arrays, AnEmptyDisplayArrayRefusesToMove) {
    showForm("arr", ARRAY_FORM);
    TestArray arr(4);
    EXPECT_THAT(run(arr, 0, -1, DOWN + UP + ESC, {k(Sm("4"))}),
                ElementsAre("1@1", "1@1", "1@1", "end 0"));
    EXPECT_EQ(line(2, 0, 15), "[     ] [     ]");
    EXPECT_NE(output.find("There are no more rows in that direction."), std::string::npos);
}

TEST_F(Arrays, AnInsertIntoAFullArrayIsRefused) {
    showForm("arr", ARRAY_FORM);
    TestArray arr(3);
    // F1 inserts; the array holds three rows already.
    auto log = run(arr, 3, 1, F1 + "9" + ESC, {k(Sm("5"))});
    EXPECT_THAT(log, ElementsAre("end 3"));
    EXPECT_NE(output.find("The array is full: no row can be inserted."), std::string::npos);
    EXPECT_THAT(arr.as(), ElementsAre(9, 2, 3));  // typed into the first row instead
}

TEST_F(Arrays, AnInterruptDropsAnUntouchedNewRow) {
    showForm("arr", ARRAY_FORM);
    TestArray arr(5);
    // Row 1 typed, then the cursor goes on to an appended row 2, which the
    // end of the keys (an interrupt) drops again.
    auto log = run(arr, 0, 0, "7" + TAB + "x" + TAB, {k(Sm("5")), k(Sm("10")), k(Sm("8"))}, {}, 3);
    EXPECT_THAT(log, ElementsAre("1@1", "2@1", "1@2", "3@2", "exit 1"));
    EXPECT_EQ(arr.a(0), 7);
    EXPECT_EQ(arr.b(0), "x");
    EXPECT_EQ(line(3, 0, 15), "[     ] [     ]");
}

TEST_F(Arrays, WithoutAFieldToEnterInputArrayEndsAtOnce) {
    showForm("noentry", NOENTRY_FORM);
    TestArray arr(3);
    EXPECT_THAT(run(arr, 2, 1, "", {k(Sm("3"))}), ElementsAre("end 2"));
    EXPECT_EQ(currWindow->lockCount, 0);
}

TEST_F(Arrays, OnKeyOfTheAcceptKeyInDisplayArray) {
    showForm("arr", ARRAY_FORM);
    TestArray arr(3);
    int labelled = -1;
    auto log = run(arr, 3, -1, DOWN + ESC + TAB + ESC, {k(Sm("0")), k(Txt("escape"))}, [&](int) {
        for (Onkey* o = dialog()->keys.first; o; o = o->next)
            if (o->key == KC_ESCAPE)
                labelled = o->okFlags & OK_LABELLED;
        dialogDestroyHandle(handle.f()->the_ObjectP());
    });
    EXPECT_THAT(log, ElementsAre("1@2", "end 3"));
    EXPECT_EQ(labelled, 0);  // no button for the accept key
}

TEST_F(Arrays, NextFieldAtARowEventKeepsTheRowsProgram) {
    showForm("arr", ARRAY_FORM);
    TestArray arr(4);
    // BEFORE ROW (event 1) sends the cursor to field b; BEFORE FIELD (2)
    // and AFTER INPUT (3) are logged.
    std::vector<std::string> fields;
    auto log = run(
        arr, 4, 1, DOWN + "z" + ESC, {k(Sm("4")), k(Sm("1")), k(Txt("a b")), k(Sm("8"))},
        [&](int ev) {
            DialogF* d = dialog();
            fields.push_back(d->currField->formField->name.get());
            if (ev == 1 && DialogDisplayArray::glbArrCurr == 1) {
                op_pushV(handle.f());
                op_pushV(k(Txt("b")));
                sent([] { rts_dialogNextField(2); });
            }
        },
        3);
    EXPECT_THAT(log, ElementsAre("1@1", "2@1", "1@2", "2@2", "3@2", "exit 4"));
    EXPECT_THAT(fields, ElementsAre("a", "a", "a", "b", "b"));
    EXPECT_EQ(arr.b(1), "z2");
}

TEST_F(Arrays, AFrontEndGoneEndsTheDialogWithTheReadError) {
    // The keys come from a front end whose answers have ended: the read
    // fails, and the dialog ends with that status instead of reading again
    // (a second failure of the link stops the program). In a child each:
    // the link's first failure is process-wide.
    struct Case {
        const char* what;
        int input;  // as run() takes it
    };
    const Case cases[] = {{"DISPLAY ARRAY", -1}, {"INPUT ARRAY", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChildResult r = runChild([&] {
            showForm("arr", ARRAY_FORM);
            TestArray arr(3);
            Peer peer;
            peer.open();
            ::shutdown(peer.peerEnd, SHUT_WR);
            for (const std::string& step : run(arr, 3, c.input, "", {}))
                std::printf("%s;", step.c_str());
            std::printf("%d", status);
            std::fflush(stdout);
            std::_Exit(0);
        });
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "end 3;" + std::to_string(UI_ERR_READ));
    }
}

TEST_F(Arrays, AFrontEndJumpOverMoreFieldsThanTheOldAreaHeldWalksEveryOne) {
    // 200 fields, ten to a line: a jump from the first to the last passes
    // 199 of them, four codes each (the old shared area held 127).
    auto tag = [](int n) {
        char t[16];
        std::snprintf(t, sizeof t, "f%03d", n);
        return std::string(t);
    };
    std::string source = "DATABASE formonly\nSCREEN\n{\n";
    for (int l = 0; l < 20; l++) {
        for (int c = 0; c < 10; c++)
            source += "[" + tag(l * 10 + c) + "] ";
        source += "\n";
    }
    source += "}\nEND\nATTRIBUTES\n";
    for (int n = 0; n < 200; n++)
        source += tag(n) + " = formonly." + tag(n) + " TYPE CHAR;\n";
    source += "END\n";
    showForm("many", source);
    std::vector<std::unique_ptr<Var>> vars;
    DialogF d;
    for (int n = 0; n < 200; n++) {
        vars.push_back(std::make_unique<Var>(Ch(4, nullptr)));
        d.registerTarget(vars.back()->f());
    }
    d.currField = d.fields;
    for (int n = 0; n < 200; n++)
        ASSERT_EQ(d.registerFormField(tag(n).c_str(), 0, n == 199), 0);
    d.currField = d.fields;
    Dialog::fieldOrder = 1;
    const int* p = d.but1Commands(d.lastEditor());
    ASSERT_NE(p, nullptr);
    std::vector<int> codes;
    for (; *p; p++)
        codes.push_back(*p);
    std::vector<int> want;
    for (int n = 0; n < 199; n++)
        want.insert(want.end(), {CO_LEAVE, CO_NEXT, CO_ENTER, CO_DISPLAY});
    want.push_back(CO_FRONT_CURSOR);
    EXPECT_EQ(codes, want);
    Dialog::fieldOrder = 0;
}

}  // namespace

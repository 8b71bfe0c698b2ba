// CONSTRUCT in process: the condition of each kind of criteria byte for
// byte by the column's type, the statement run by its builtin with keys
// from a pipe (the query text stored when it ends, " 1=1" for no
// criteria, a text longer than its variable refused), conversion errors
// keeping the cursor in the field, and the overflow editor of a text
// longer than its field.
#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogkit.h"
#include "dialogs/construct.h"
#include "foundation/buffer.h"
#include "foundation/res.h"
#include "pcode/interp.h"
#include "screen/window.h"
#include "terminal/keycodes.h"

namespace {

using ::testing::ElementsAre;

// One field of every column type the criteria treat apart.
const char* const QUERY_FORM = R"(DATABASE formonly
SCREEN
{
 C [c         ]  V [v         ]  S [s    ]  I [i    ]
 F [f       ]  R [r       ]  N [n       ]  M [m       ]
 D [d         ]  T [t    ]  K [k         ]
 L [l  ]
}
END
ATTRIBUTES
c = formonly.c TYPE CHAR;
v = formonly.v TYPE VARCHAR;
s = formonly.s TYPE SMALLINT;
i = formonly.i TYPE INTEGER;
f = formonly.f TYPE FLOAT;
r = formonly.r TYPE SMALLFLOAT;
n = formonly.n TYPE DECIMAL(8,2);
m = formonly.m TYPE MONEY(8,2);
d = formonly.d TYPE DATE;
t = formonly.t TYPE DATETIME HOUR TO MINUTE;
k = formonly.k TYPE INTERVAL DAY TO HOUR;
l = formonly.l TYPE CHAR, REMOVED;
END
)";

// Bytes typed as keys: the tab moves on to the next field, and the escape accepts, ending each
// statement below with event -1.
const std::string TAB = "\t", ESC = "\x1b";

// Each test starts with the query form shown and tovrun.ix6 at 0. TearDown sets it back to 0, so a
// test that turns it on does not change how later tests read a bare "<>".
class Construct : public StatementTest {
protected:
    void SetUp() override {
        StatementTest::SetUp();
        showForm("query", QUERY_FORM);
        setIx6(0);
    }
    void TearDown() override {
        setIx6(0);
        StatementTest::TearDown();
    }
    // Loads the one-line resource text "tovrun.ix6 = N". With 1, a bare "<>" or "!=" becomes "is
    // not null" instead of a comparison, as the end of TheConditionOfEachKindOfCriteria shows.
    static void setIx6(int on) {
        std::string text = "tovrun.ix6 = " + std::to_string(on) + "\n";
        Res::resLoadText(text.c_str(), text.size());
    }

    // The condition of one field holding a text.
    std::string condition(const char* field, const char* criteria) {
        // A dialog of one field bound to the column tab.<field>. Its screen field belongs to the
        // shown form, so the criteria are written into the form's own buffer.
        DialogF d;
        d.registerColumn((std::string("tab.") + field).c_str());
        EXPECT_EQ(d.registerFormField(field, 0, 1), 0) << field;
        ScreenField* sf = d.fields->screenField();
        std::string out;
        sent([&] {
            sfBufferSet(*sf, criteria, 0);
            DynStr text;
            // Zeroed before each condition so that only this text's conversion error shows,
            // appended as " !<status>". For example, "x" in the INTEGER field gives tab.i="0"
            // !-1213.
            qStatus = 0;
            // queryFrom returns nonzero when it wrote a condition, and blank criteria write none,
            // giving "(none)". The third argument 0 says that no condition came before, so no "
            // and " goes in front.
            if (queryFrom(static_cast<EditQ*>(d.fields), text, 0))
                out = text.text;
            else
                out = "(none)";
            // Empties the form's buffer again, so the next case does not start with this case's
            // criteria still in the field.
            sfBufferSet(*sf, "", 0);
        });
        if (qStatus != 0)
            out += " !" + std::to_string(qStatus);
        return out;
    }

    // CONSTRUCT q ON the columns FROM the fields, run with the keys; the
    // event it ends with.
    int construct(Field* q, const std::vector<const char*>& names, const std::string& keys,
                  std::initializer_list<Field*> actions = {},
                  const std::function<void(int)>& handler = {}) {
        // The six arguments of rts_construct, in order: the handle, the query variable, the list
        // of column names, the list of field names, the action list and an empty list. op_genList
        // gathers the n values just pushed into one list.
        clearException();
        op_pushV(handle.f());
        op_pushV(q);
        std::vector<Field*> columns, fields;
        for (const char* n : names) {
            columns.push_back(k(Txt(keep(std::string("tab.") + n))));
            fields.push_back(k(Txt(n)));
        }
        for (Field* f : columns)
            op_pushV(f);
        op_genList(static_cast<int>(columns.size()));
        for (Field* f : fields)
            op_pushV(f);
        op_genList(static_cast<int>(fields.size()));
        list(actions);
        list({});
        sent([] { rts_construct(6); });
        EXPECT_EQ(stDepth(), 0);
        EXPECT_EQ(status, 0);
        type(keys);
        int event = 0;
        // At most 20 steps, so a dialog that never ends fails instead of hanging. The loop stops
        // at the first event below 1 and returns it, which is -1 in every test here.
        for (int n = 0; n < 20; n++) {
            op_pushV(handle.f());
            sent([] { rts_dialogDoit(1); });
            event = rtsAccu;
            if (event < 1)
                break;
            if (handler)
                handler(event);
        }
        return event;
    }
};

TEST_F(Construct, TheConditionOfEachKindOfCriteria) {
    struct Case {
        const char* field;
        const char* criteria;
        const char* text;
    };
    // "=" alone is a null test. Plain text is compared with its trailing blanks dropped and its
    // quotes doubled, and "*" or "?" gives matches. ":" or ".." gives between, with a blank lower
    // bound when that bound is left out. Whichever of ":" and "|" comes first decides between or
    // in ("a|b:c" against "a:b|c"). For the DATETIME and INTERVAL fields, ":" belongs to the
    // value. Numbers, decimals and dates are rewritten in the column's form ("007" to "7", MONEY
    // "1.005" to "1.01"). A value that does not convert adds its status.
    const Case cases[] = {
        {"c", "", "(none)"},
        {"c", "   ", "(none)"},
        {"c", "=", "tab.c is null"},
        {"c", "<>", "tab.c<>\" \""},
        {"c", "!=", "tab.c<>\" \""},
        {"i", "<>", "tab.i<>\"\""},
        {"c", "<=abc", "tab.c<=\"abc\""},
        {"c", ">=abc", "tab.c>=\"abc\""},
        {"c", "<>x", "tab.c<>\"x\""},
        {"c", "!=x", "tab.c<>\"x\""},
        {"c", "=x y", "tab.c=\"x y\""},
        {"c", "<b", "tab.c<\"b\""},
        {"c", ">b", "tab.c>\"b\""},
        {"c", "==", "tab.c=\"=\""},
        {"c", "abc", "tab.c=\"abc\""},
        {"c", "  abc  ", "tab.c=\"  abc\""},
        {"c", "say \"hi\"", "tab.c=\"say \"\"hi\"\"\""},
        {"c", "A*", "tab.c matches \"A*\""},
        {"c", "?b|c", "tab.c matches \"?b|c\""},
        {"c", "a\"*", "tab.c matches \"a\"\"*\""},
        {"v", "x*", "tab.v matches \"x*\""},
        {"c", "a:m", "tab.c between \"a\" and \"m\""},
        {"c", "a..m", "tab.c between \"a\" and \"m\""},
        {"c", ":m", "tab.c between \" \" and \"m\""},
        {"c", "a|b|c", "tab.c in (\"a\",\"b\",\"c\")"},
        {"c", "a||c", "tab.c in (\"a\",\" \",\"c\")"},
        {"c", "a|b:c", "tab.c in (\"a\",\"b:c\")"},
        {"c", "a:b|c", "tab.c between \"a\" and \"b|c\""},
        {"s", "007", "tab.s=\"7\""},
        {"s", "-3", "tab.s=\"-3\""},
        {"i", "1:5", "tab.i between \"1\" and \"5\""},
        {"i", "10..20", "tab.i between \"10\" and \"20\""},
        {"i", "1|02|3", "tab.i in (\"1\",\"2\",\"3\")"},
        {"i", "<=0042", "tab.i<=\"42\""},
        {"i", ">5", "tab.i>\"5\""},
        {"i", "1*", "tab.i=\"0\" !-1213"},
        {"i", "x", "tab.i=\"0\" !-1213"},
        {"i", "5: ", "tab.i between \"5\" and \"\""},
        {"f", "2.50", "tab.f=\"2.5\""},
        {"f", "1e3", "tab.f=\"1000.0\""},
        {"r", "<0.125", "tab.r<\"0.125\""},
        {"n", "1.5:2", "tab.n between \"1.5\" and \"2.0\""},
        {"m", "3", "tab.m=\"3.00\""},
        {"m", "1.005..2", "tab.m between \"1.01\" and \"2.00\""},
        {"d", "2024-1-5", "tab.d=\"2024-01-05\""},
        {"d", "2024-01-05:2024-03-01", "tab.d between \"2024-01-05\" and \"2024-03-01\""},
        {"d", "soon", "tab.d=\"\" !-1218"},
        {"t", "12:30", "tab.t=\"12:30\""},
        {"t", "10:00..12:30", "tab.t between \"10:00\" and \"12:30\""},
        {"k", "1 10:2 3", "tab.k=\"1 10:2 3\""},
        {"k", "a|b", "tab.k in (\"a\",\"b\")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(condition(c.field, c.criteria), c.text) << c.field << " " << c.criteria;

    // With the resource on, a bare "<>" or "!=" becomes "is not null" for the CHAR and the INTEGER
    // column alike, while "<>x" keeps its comparison.
    setIx6(1);
    EXPECT_EQ(condition("c", "<>"), "tab.c is not null");
    EXPECT_EQ(condition("i", "!="), "tab.i is not null");
    EXPECT_EQ(condition("c", "<>x"), "tab.c<>\"x\"");
}

TEST_F(Construct, ConditionsAreJoinedAndAColumnlessFieldGivesNone) {
    DialogF d;
    d.registerColumn("a.c");
    // The second field, s, gets no column, so its criterion "1" writes no condition, and neither
    // does the empty text of v.
    d.registerColumn(nullptr);
    d.registerColumn("a.i");
    d.registerColumn("a.v");
    ASSERT_EQ(d.registerFormField("c", 0, 0), 0);
    ASSERT_EQ(d.registerFormField("s", 0, 0), 0);
    ASSERT_EQ(d.registerFormField("i", 0, 0), 0);
    ASSERT_EQ(d.registerFormField("v", 0, 1), 0);
    std::string out;
    sent([&] {
        for (auto [field, text] : {std::pair{"c", "x"}, {"s", "1"}, {"i", "2"}, {"v", ""}})
            sfBufferSet(*static_cast<EditQ*>(d.findFF(field))->screenField(), text, 0);
        DynStr text;
        int any = 0;
        // any turns 1 at the first condition written and is passed on. Each later condition is
        // therefore joined with " and ", and nothing comes before the first.
        for (Edit* e = d.fields; e; e = e->next)
            any |= queryFrom(static_cast<EditQ*>(e), text, any);
        out = text.text;
    });
    EXPECT_EQ(out, "a.c=\"x\" and a.i=\"2\"");
}

TEST_F(Construct, TheStatementStoresItsQueryText) {
    Var q{Ch(200, "old")};
    // Every field empty.
    EXPECT_EQ(construct(q.f(), {"c", "i", "d"}, ESC), -1);
    // When no field has criteria, " 1=1" is stored, with its leading blank, rather than an empty
    // text.
    EXPECT_EQ(std::string(q.f()->tmpChar(0)), " 1=1");
    // The ended statement leaves the current window's lockCount at 0.
    EXPECT_EQ(currWindow->lockCount, 0);
    // Criteria in two fields, the middle one left empty; the comment line
    // is cleared at the end.
    EXPECT_EQ(construct(q.f(), {"c", "i", "d"}, "b*" + TAB + TAB + "2024-2-1" + ESC), -1);
    EXPECT_EQ(std::string(q.f()->tmpChar(0)), "tab.c matches \"b*\" and tab.d=\"2024-02-01\"");
    // The interrupt ends it too, with the criteria typed so far.
    EXPECT_EQ(construct(q.f(), {"c", "i"}, ">q" + TAB + "3\x03"), -1);
    EXPECT_EQ(std::string(q.f()->tmpChar(0)), "tab.c>\"q\" and tab.i=\"3\"");
}

TEST_F(Construct, ATextLongerThanItsVariableIsAnErrorNotACutCondition) {
    Var q{Ch(12, "old")};
    EXPECT_EQ(construct(q.f(), {"c", "i"}, "abcd" + ESC), -1);
    EXPECT_EQ(std::string(q.f()->tmpChar(0)), "tab.c=\"abcd\"");  // 12 characters fit
    // tab.c="abcd" is 12 characters and fits the CHAR(12) variable. One letter more makes 13,
    // which raises QUERY_ERR_TOO_LONG, leaves the variable null and puts "13 > 12" in the form
    // message instead of storing a cut text.
    EXPECT_EQ(construct(q.f(), {"c", "i"}, "abcde" + ESC), -1);
    EXPECT_EQ(status, QUERY_ERR_TOO_LONG);
    EXPECT_EQ(exeptionClass, EXC_ERROR);
    EXPECT_TRUE(q.f()->isNull());
    EXPECT_EQ(rtsFormMsg(), std::string("13 > 12"));
}

TEST_F(Construct, ACriterionThatDoesNotConvertKeepsTheCursor) {
    Var q{Ch(100, nullptr)};
    // "x" in the INTEGER field: leaving it shows the error and stays; the
    // text is then corrected.
    std::vector<std::string> fields;
    // The action list makes BEFORE FIELD (code 1) of i and c an event, which the loop steps over.
    // The tab after "x" cannot leave i. "7", typed at the field's start, replaces the "x", and the
    // second tab then moves on to c.
    EXPECT_EQ(construct(q.f(), {"i", "c"}, "x" + TAB + "7" + TAB + "z" + ESC,
                        {k(Sm("1")), k(Txt("i c"))}),
              -1);
    EXPECT_EQ(std::string(q.f()->tmpChar(0)), "tab.i=\"7\" and tab.c=\"z\"");
}

TEST_F(Construct, RemovedFieldsAreNotEntered) {
    Var q{Ch(100, nullptr)};
    std::vector<std::string> entered;
    // l is REMOVED, so the tab after "a" goes from c straight to i, and l writes no condition.
    EXPECT_EQ(construct(q.f(), {"c", "l", "i"}, "a" + TAB + "5" + ESC), -1);
    EXPECT_EQ(std::string(q.f()->tmpChar(0)), "tab.c=\"a\" and tab.i=\"5\"");
}

TEST_F(Construct, ALongTextIsEditedOnTheOverflowLine) {
    Var q{Ch(200, nullptr)};
    // 19 characters in a field of 10: F1 looks at the screen, then the
    // cursor goes to the next field, whose empty text fits.
    std::vector<std::string> seen;
    // Records row 2, which holds the field c, and row 22, the overflow line, and whether the
    // query's editor is open.
    auto look = [&](int) {
        seen.push_back(row(2).substr(0, 15) + "|" + row(22).substr(0, 24));
        seen.push_back(currWindow->query.edit ? "open" : "closed");
    };
    // F1 is an ON KEY (code 0), so each press runs look. The first press is in c: its 19
    // characters show only their first ten in the field, the whole text is on row 22 and the
    // editor is open. The second is in i: its empty text fits, row 22 is blank and the editor is
    // closed.
    EXPECT_EQ(construct(q.f(), {"c", "i"}, "aaaa|bbbb|cccc|dddd\x1bOP" + TAB + "\x1bOP" + ESC,
                        {k(Sm("0")), k(Txt("F1"))}, look),
              -1);
    EXPECT_THAT(seen, ElementsAre(" C [aaaa|bbbb|]|[aaaa|bbbb|cccc|dddd    ", "open",
                                  " C [aaaa|bbbb|]|                        ", "closed"));
    // The "|"-separated text of c becomes an in list, and the editor is still closed after the
    // statement ends.
    EXPECT_EQ(std::string(q.f()->tmpChar(0)), "tab.c in (\"aaaa\",\"bbbb\",\"cccc\",\"dddd\")");
    EXPECT_EQ(currWindow->query.edit, nullptr);
}

}  // namespace

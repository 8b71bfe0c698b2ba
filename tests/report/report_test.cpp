// The report object in process: the OUTPUT section's options, the
// aggregates, and the front-end report commands built from their templates.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/msg.h"
#include "frontend/gicmd.h"
#include "frontend/ui.h"
#include "report/repgroup.h"
#include "report/report.h"
#include "runtime/stack.h"
#include "tests/frontend/peer.h"
#include "tests/lib/harness.h"
#include "values/dfield.h"

namespace {

// Thrown by the internal-error hook that SetUp installs, so EXPECT_THROW can observe internal
// errors raised inside the report code.
struct InternalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Each test starts from a fresh p-code state, a throwing internal-error hook and one Report built
// without a report function.
class ReportTest : public ::testing::Test {
protected:
    Report* r = nullptr;
    // The hook in force before SetUp, put back in TearDown so later tests get the usual handling.
    InternalErrorProc savedHook = nullptr;

    // The hook is swapped before the Report is built, so an internal error raised while
    // constructing it already throws.
    void SetUp() override {
        pcodeFreshState();
        savedHook = msgInternalError.proc;
        // The exception text joins the file and line handed to the hook with a colon.
        msgInternalError = [](const char* file, int line) {
            throw InternalError(std::string(file) + ":" + std::to_string(line));
        };
        r = new Report(nullptr);
    }
    // reportExit runs while the throwing hook is still installed. Ui::gui is put back to 0 because
    // the front-end test changes it.
    void TearDown() override {
        reportExit();
        msgInternalError = savedHook;
        Ui::gui = 0;
        pcodeFreshState();
    }
};

// The text of the value an aggregate pushes (NULL as "NULL") and its type.
std::string result(const Aggregate& a, int* type = nullptr) {
    // The aggregate's value is pushed onto the run-time stack and popped straight back, leaving
    // the stack as it was.
    a.push();
    Field* v = stPop();
    if (type)
        *type = v->type->type;
    return v->isNull() ? "NULL" : v->tmpChar(0);
}

// Option 8 takes a caret or backslash escape or else the first character: "^L" and "^l" give a
// form feed, "\\n" gives a newline, "xyz" gives 'x' and a lone "^" stays '^'. "\\q" and the empty
// text give 0.
TEST_F(ReportTest, TopOfPageCharacterFromTheOutputSection) {
    struct Case {
        const char* text;
        char want;
    } cases[] = {{"^L", '\f'}, {"^l", '\f'}, {"\\f", '\f'}, {"\\n", '\n'}, {"\\q", 0},
                 {"x", 'x'},   {"xyz", 'x'}, {"^", '^'},    {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Seeded with 'z' each time, so a case expecting 0 proves that configure wrote 0 instead
        // of leaving the old value.
        r->topOfPage = 'z';
        CField value(c.text);
        r->configure(8, &value);
        EXPECT_EQ(r->topOfPage, c.want);
    }
}

TEST_F(ReportTest, OutputSectionOptions) {
    // Wraps n as an FT_long Field; n lives for the whole call, so the pointer stays valid while
    // configure reads it.
    auto set = [&](int option, int32_t n) {
        Field value = {reinterpret_cast<char*>(&n), &Field::FT_long};
        r->configure(option, &value);
    };
    // Before any option is set, the destination is the screen.
    EXPECT_EQ(r->configDest, DEST_SCREEN);
    set(3, 1);
    set(4, 70);
    set(5, 2);
    set(6, 4);
    set(7, 20);
    set(10, 3);
    set(11, 2);
    set(10, -1);  // negative sizes are ignored
    set(11, -5);
    set(12, 0);
    // Options 3 to 7 set the left, right, top and bottom margins and the page length. Option 10
    // sets the trailer size, 11 the header size and 12 the first header. The later -1 and -5 left
    // the sizes 3 and 2 in place.
    EXPECT_EQ(r->leftMargin, 1);
    EXPECT_EQ(r->rightMargin, 70);
    EXPECT_EQ(r->topMargin, 2);
    EXPECT_EQ(r->bottomMargin, 4);
    EXPECT_EQ(r->pageLength, 20);
    EXPECT_EQ(r->trailerSize, 3);
    EXPECT_EQ(r->headerSize, 2);
    EXPECT_EQ(r->firstHeader, 0);
    // With page length 20, top and bottom margins 2 and 4, header 2 and trailer 3, the page end is
    // 13.
    EXPECT_EQ(r->pageEnd(), 13);

    set(9, 0);
    // Option 9 sets RF_SORTED when nonzero and clears it when zero.
    EXPECT_FALSE(r->flags & Report::RF_SORTED);
    set(9, 1);
    EXPECT_TRUE(r->flags & Report::RF_SORTED);

    // The aggregates are made the first time a count is given.
    set(13, 3);
    // Option 13 given 3 creates three aggregates.
    ASSERT_EQ(r->aggregates.size(), 3u);
    Aggregate* first = r->aggregates[0];
    set(13, 5);
    EXPECT_EQ(r->aggregates.size(), 3u);
    // A second count of 5 neither grows the list nor replaces its entries.
    EXPECT_EQ(r->aggregates[0], first);

    // Options 0, 1 and 2 pick file, pipe and printer; the text is stored in configText for file
    // and pipe.
    CField file("out.txt");
    r->configure(0, &file);
    EXPECT_EQ(r->configDest, DEST_FILE);
    EXPECT_STREQ(r->configText, "out.txt");
    CField command("lpr -P x");
    r->configure(1, &command);
    EXPECT_EQ(r->configDest, DEST_PIPE);
    EXPECT_STREQ(r->configText, "lpr -P x");
    r->configure(2, &command);
    EXPECT_EQ(r->configDest, DEST_PRINTER);

    // Option numbers outside 0 to 13, here 14 and -1, raise an internal error, which the hook
    // turns into InternalError.
    EXPECT_THROW(set(14, 1), InternalError);
    EXPECT_THROW(set(-1, 1), InternalError);
}

// One input cell of an aggregate case; text is assigned into a cell of that type.
struct Value {
    Type type;
    const char* text;  // null: NULL
};

TEST_F(ReportTest, AggregatesOverTheirValues) {
    // Cell types the cases draw on: CHAR with a type length of 5, and DECIMAL(8,2). typeOf returns
    // dec82 for every type it does not list.
    FieldType char4 = {TY_CHAR, 5, 0, nullptr, nullptr};
    FieldType dec82 = {TY_DECIMAL, DECIMAL_SIZE, qualDecMake(8, 2), nullptr, nullptr};
    auto typeOf = [&](Type t) -> const FieldType* {
        switch (t) {
            case TY_SMALLINT:
                return &Field::FT_short;
            case TY_INTEGER:
                return &Field::FT_long;
            case TY_CHAR:
                return &char4;
            default:
                return &dec82;
        }
    };
    // kind is an AG_ constant. wantType is the type of the pushed value, which need not be the
    // input type: SMALLINT sums come back as INTEGER; INTEGER sums, AVG and a SUM of only NULLs
    // come back as DECIMAL; COUNT gives INTEGER; MIN and MAX keep their input type.
    struct Case {
        const char* what;
        int kind;
        std::vector<Value> values;
        const char* want;
        int wantType;
    } cases[] = {
        {"COUNT skips NULL",
         AG_COUNT,
         {{TY_INTEGER, "1"}, {TY_INTEGER, nullptr}, {TY_INTEGER, "3"}},
         "2",
         TY_INTEGER},
        {"COUNT of nothing", AG_COUNT, {}, "0", TY_INTEGER},
        {"SUM of only NULLs stays NULL",
         AG_SUM,
         {{TY_INTEGER, nullptr}, {TY_INTEGER, nullptr}},
         "NULL",
         TY_DECIMAL},
        {"AVG of 2 and 4", AG_AVG, {{TY_INTEGER, "2"}, {TY_INTEGER, "4"}}, "3", TY_DECIMAL},
        {"AVG of only NULLs is NULL", AG_AVG, {{TY_DECIMAL, nullptr}}, "NULL", TY_DECIMAL},
        {"SUM of SMALLINT beyond 16 bits",
         AG_SUM,
         {{TY_SMALLINT, "30000"}, {TY_SMALLINT, "30000"}},
         "60000",
         TY_INTEGER},
        {"one SMALLINT is summed as INTEGER", AG_SUM, {{TY_SMALLINT, "7"}}, "7", TY_INTEGER},
        {"SUM of INTEGER beyond 32 bits",
         AG_SUM,
         {{TY_INTEGER, "2000000000"}, {TY_INTEGER, "2000000000"}, {TY_INTEGER, nullptr}},
         "4000000000",
         TY_DECIMAL},
        {"SUM of DECIMAL",
         AG_SUM,
         {{TY_DECIMAL, "1.25"}, {TY_DECIMAL, "-0.50"}},
         "0.75",
         TY_DECIMAL},
        {"MIN of CHAR compares as text",
         AG_MIN,
         {{TY_CHAR, "pear"}, {TY_CHAR, "fig"}, {TY_CHAR, "kiwi"}},
         "fig",
         TY_CHAR},
        {"MAX of INTEGER",
         AG_MAX,
         {{TY_INTEGER, "-3"}, {TY_INTEGER, nullptr}, {TY_INTEGER, "-1"}},
         "-1",
         TY_INTEGER},
        {"MIN of DECIMAL",
         AG_MIN,
         {{TY_DECIMAL, "2.50"}, {TY_DECIMAL, "-7.25"}},
         "-7.25",
         TY_DECIMAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh Aggregate per case, set up by init before any eval.
        Aggregate a;
        a.init();
        for (const Value& v : c.values) {
            DField cell;
            cell.retype(*typeOf(v.type));
            if (v.text)
                ASSERT_EQ(cell.assignChar(v.text), 0);
            else
                cell.initNull();
            // NULL cells are passed like any others: COUNT skips them, and a SUM or AVG fed only
            // NULLs stays NULL.
            a.eval(c.kind, &cell);
        }
        int type;
        std::string got = result(a, &type);
        // Decimal results may carry a scale the expected text lacks. For a text such as "3.00",
        // the last non-'0' character is '.' at index 1, so the erase starts at index 2 and leaves
        // "3."; the next step drops the point, giving "3".
        if (std::strchr(c.want, '.') == nullptr && got.find('.') != std::string::npos)
            got.erase(got.find_last_not_of('0') + (got.back() == '0' ? 1 : 0));
        if (!got.empty() && got.back() == '.')
            got.pop_back();
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(type, c.wantType);
    }
}

// After zero, a CHAR aggregate keeps its last text while count drops to 0, and toNull gives a NULL
// still typed CHAR. A SUM instead restarts from a decimal 0, so a later eval of 5 gives 5.
TEST_F(ReportTest, AggregateResetsKeepTextOrBecomeZeroOrNull) {
    FieldType char4 = {TY_CHAR, 5, 0, nullptr, nullptr};
    DField text;
    text.retype(char4);
    ASSERT_EQ(text.assignChar("abc"), 0);
    Aggregate a;
    a.init();
    a.eval(AG_MIN, &text);
    a.zero();  // a CHAR keeps its last value
    EXPECT_EQ(result(a), "abc");
    EXPECT_EQ(a.count, 0);
    a.toNull();  // NULL of its own type
    int type;
    EXPECT_EQ(result(a, &type), "NULL");
    EXPECT_EQ(type, TY_CHAR);

    int32_t n = 5;
    Field five = {reinterpret_cast<char*>(&n), &Field::FT_long};
    Aggregate s;
    s.init();
    s.eval(AG_SUM, &five);
    s.zero();
    EXPECT_EQ(result(s, &type), "0");
    EXPECT_EQ(type, TY_DECIMAL);
    s.eval(AG_SUM, &five);
    EXPECT_EQ(result(s), "5");

    // Kind 1 and unknown kinds are impossible states of the compiled report.
    Aggregate bad;
    bad.init();
    EXPECT_THROW(bad.eval(1, &five), InternalError);
    EXPECT_THROW(bad.eval(6, &five), InternalError);
}

// The margins and counters set here are what the template codes expand to below.
TEST_F(ReportTest, FrontEndCommandsFromTheirTemplates) {
    r->bottomMargin = 2;
    r->leftMargin = 0;
    r->pageLength = 40;
    r->rightMargin = 72;
    r->topMargin = 1;
    r->lineNo = 12;
    r->pageNo = 3;

    // The terminal: nothing is sent (there is no link to send on).
    Ui::gui = 0;
    // With Ui::gui at 0, giReport still returns 0 although nothing is sent.
    EXPECT_EQ(r->giReport(GiCmd::ReportRow, "x"), 0);

    Peer peer;
    // Opening the peer gives giReport a link. Each sentLines call returns the lines sent since the
    // previous one: five here, then two.
    peer.open();
    // The shipped templates, then one with every code, an unknown letter
    // and a trailing "%".
    EXPECT_EQ(r->giReport(GiCmd::ReportBegin, nullptr), 0);
    EXPECT_EQ(r->giReport(GiCmd::ReportPageBegin, nullptr), 0);
    EXPECT_EQ(r->giReport(GiCmd::ReportRow, "a b"), 0);
    EXPECT_EQ(r->giReport(GiCmd::ReportPageEnd, nullptr), 0);
    EXPECT_EQ(r->giReport(GiCmd::ReportEnd, "ignored"), 0);
    std::vector<std::string> shipped = peer.sentLines();
    // In this template %l is the line number, %p the page number and %v the quoted value. %B, %L,
    // %P, %R and %T give the bottom margin, left margin, page length, right margin and top margin.
    // The unknown %x and the trailing % produce nothing.
    giSetCap(GiCmd::ReportRow, "ReportRow %l %p %v|%x%B,%L,%P,%R,%T%");
    EXPECT_EQ(r->giReport(GiCmd::ReportRow, "a\"b$c,d;e[f\\g]h{i}j\nk"), 0);
    // A null value is sent as the empty quoted text "".
    EXPECT_EQ(r->giReport(GiCmd::ReportRow, nullptr), 0);
    std::vector<std::string> coded = peer.sentLines();
    peer.close();

    // The first word of a line, which must contain the command's name.
    auto word = [](const std::string& line) { return line.substr(0, line.find(' ')); };
    ASSERT_EQ(shipped.size(), 5u);
    const char* names[] = {"ReportBegin", "ReportPageBegin", "ReportRow", "ReportPageEnd",
                           "ReportEnd"};
    for (size_t i = 0; i < 5; i++)
        EXPECT_EQ(word(shipped[i]).find(names[i]) != std::string::npos, true) << shipped[i];
    EXPECT_NE(shipped[0].find(" 40 1 2 0 72"), std::string::npos) << shipped[0];
    EXPECT_NE(shipped[1].find(" 3"), std::string::npos) << shipped[1];
    EXPECT_NE(shipped[2].find(" 12 \"a b\""), std::string::npos) << shipped[2];
    // Quoted as every front-end text is; the newline becomes a blank.
    ASSERT_EQ(coded.size(), 2u);
    EXPECT_EQ(coded[0], "ReportRow 12 3 \"a\\\"b\\$c\\,d\\;e\\[f\\\\g\\]h\\{i\\}j k\"|2,0,40,72,1");
    EXPECT_EQ(coded[1], "ReportRow 12 3 \"\"|2,0,40,72,1");
}

}  // namespace

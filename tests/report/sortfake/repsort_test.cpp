// The sort table of a report in process, over a back-end that logs every
// call (tests/report/sortfake/fakeback.h): the statement texts, the order
// of the calls, the host variables the cursors take, and every failure of
// the back-end with what is left afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "report/repgroup.h"
#include "report/report.h"
#include "report/repsort.h"
#include "runtime/arghelp.h"
#include "runtime/status.h"
#include "tests/lib/harness.h"
#include "tests/report/sortfake/fakeback.h"

namespace {

// The rows ON EVERY ROW saw ("a,b"), and what a section does besides.
std::vector<std::string> seen;
std::function<void()> onRow;
Report* running = nullptr;

std::string text(const Field& f) { return f.isNull() ? "NULL" : f.tmpChar(0); }

int reportFunction(int) {
    int32_t event;
    op_popArg_long(event);
    if (event == EV_EVERY_ROW) {
        seen.push_back(text(running->params[0]) + "," + text(running->params[1]));
        if (onRow)
            onRow();
    }
    return 0;
}

void clearException() {
    exeptionClass = 0;
    run = 0;
    status = 0;
}

class SortTable : public ::testing::Test {
protected:
    // The parameters a INTEGER and b CHAR(6); ORDER BY a DESC, b.
    int32_t a = 0;
    char b[7] = {};
    FieldType char6 = {TY_CHAR, 7, 0, nullptr, nullptr};
    Field fa{reinterpret_cast<char*>(&a), &Field::FT_long};
    Field fb{b, &char6};
    Report* r = nullptr;

    void SetUp() override {
        pcodeFreshState();
        fake.reset();
        seen.clear();
        onRow = nullptr;
        r = running = new Report(reportFunction);
        for (Field* f : {&fa, &fb}) {
            r->params.push_back(*f);
            DField* row = new DField;
            row->clone(f);
            r->rows.push_back(row);
        }
        r->registerGroup(&fa, 2);
        r->registerGroup(&fb, 1);
        r->flags |= Report::RF_SORTED;
    }
    void TearDown() override {
        reportExit();
        EXPECT_EQ(fake.cursors, 0);
        onRow = nullptr;
        pcodeFreshState();
    }

    // OUTPUT TO REPORT r(va, vb); a null vb is NULL.
    int output(int32_t va, const char* vb) {
        Field v{reinterpret_cast<char*>(&va), &Field::FT_long};
        EXPECT_EQ(r->rows[0]->assign(&v), 0);
        if (vb) {
            CField c(vb);
            EXPECT_EQ(r->rows[1]->assign(&c), 0);
        } else {
            r->rows[1]->initNull();
        }
        return r->userOutput();
    }
    std::string n(const std::string& s) const { return s + std::to_string(r->number); }
    std::string last() const { return fake.log.empty() ? "" : fake.log.back(); }
};

TEST_F(SortTable, StatementsAndCallsInOrder) {
    ASSERT_EQ(r->userStart(DEST_FILE, "/dev/null"), 0);
    ASSERT_EQ(output(1, "x"), 0);
    ASSERT_EQ(output(3, "y"), 0);
    ASSERT_EQ(output(2, nullptr), 0);
    ASSERT_EQ(r->userFinish(), 0);
    EXPECT_EQ(exeptionClass, 0);
    std::string insert = "insert into " + n("t_r") + " values (?,?) ";
    std::string select = "select * from " + n("t_r") + " order by par0 desc ,par1  ";
    // Every statement of the back-end empties the shared lists: the cursors
    // still take both variables, bound after the CREATEs.
    EXPECT_EQ(
        fake.log,
        (std::vector<std::string>{
            "EXECUTE create temp table " + n("t_r") + "(par0 INTEGER,par1 CHAR(6)) with no log",
            "EXECUTE create index " + n("i_r") + " on " + n("t_r") + " (par0 ,par1 )",
            "DECLARE " + n("s_r") + " " + insert + " use=2 into=0 hold=1",
            "OPEN " + n("s_r"),
            "DECLARE " + n("c_r") + " " + select + " use=0 into=2 hold=1",
            "PUT " + n("s_r") + " 1|x",
            "PUT " + n("s_r") + " 3|y",
            "PUT " + n("s_r") + " 2|NULL",
            "CLOSE " + n("s_r"),
            "OPEN " + n("c_r"),
            "FETCH " + n("c_r"),
            "FETCH " + n("c_r"),
            "FETCH " + n("c_r"),
            "FETCH " + n("c_r"),
            "CLOSE " + n("s_r"),
            "FREE " + n("s_r"),
            "CLOSE " + n("c_r"),
            "FREE " + n("c_r"),
            "EXECUTE drop table " + n("t_r"),
        }));
    // The rows as the back-end gave them back (last stored first).
    EXPECT_EQ(seen, (std::vector<std::string>{"2,NULL", "3,y", "1,x"}));
    EXPECT_EQ(fake.cursors, 0);
}

TEST_F(SortTable, WithoutKeysNoIndexAndNoOrder) {
    delete r->groups;
    r->groups = nullptr;
    EXPECT_EQ(repSortIndexText(*r), "");
    EXPECT_EQ(repSortSelectText(*r), "select * from " + n("t_r"));
    ASSERT_EQ(r->userStart(DEST_FILE, "/dev/null"), 0);
    EXPECT_EQ(fake.log.size(), 4u);  // CREATE TABLE, DECLARE, OPEN, DECLARE
}

TEST_F(SortTable, FinishWithoutRowsDropsTheTable) {
    ASSERT_EQ(r->userStart(DEST_FILE, "/dev/null"), 0);
    ASSERT_EQ(r->userFinish(), 0);
    EXPECT_EQ(last(), "EXECUTE drop table " + n("t_r"));
    EXPECT_EQ(fake.cursors, 0);
    EXPECT_TRUE(seen.empty());
}

// Each failure of the back-end: the statement's error (raised as class 32),
// and the table and cursors gone or going at exit.
TEST_F(SortTable, EveryFailureOfTheBackEnd) {
    struct Case {
        const char* call;  // the start of the failing call's log line
        int stage;         // 0 START, 1 OUTPUT, 2 FINISH
        int want;
        bool dropped;  // the table is dropped
    } cases[] = {
        {"EXECUTE create temp", 0, REP_ERR_SORT_TABLE, false},
        {"EXECUTE create index", 0, REP_ERR_SORT_INDEX, true},
        {"DECLARE s_r", 0, REP_ERR_SORT_CURSOR, true},
        {"OPEN s_r", 0, REP_ERR_SORT_CURSOR, true},
        {"DECLARE c_r", 0, REP_ERR_SORT_READ, true},
        {"PUT", 1, REP_ERR_SORT_PUT, false},
        {"CLOSE s_r", 2, REP_ERR_SORT_PUT, true},
        {"OPEN c_r", 2, REP_ERR_SORT_READ, true},
        {"FETCH", 2, REP_ERR_SORT_READ, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        reportExit();
        clearException();
        fake.reset();
        seen.clear();
        SetUp();
        int stage = 0;
        int rc = 0;
        if (c.stage == 0)
            fake.fail[c.call] = -1;
        rc = r->userStart(DEST_FILE, "/dev/null");
        if (rc == 0) {
            stage = 1;
            if (c.stage == 1)
                fake.fail[c.call] = -1;
            rc = output(1, "x");
        }
        if (rc == 0) {
            ASSERT_EQ(output(2, "y"), 0);
            stage = 2;
            fake.fail[c.call] = -1;
            rc = r->userFinish();
            EXPECT_TRUE(seen.empty());
        }
        EXPECT_EQ(stage, c.stage);
        if (c.stage < 2) {
            EXPECT_EQ(rc, c.want);
        }
        EXPECT_EQ(exeptionClass, EXC_FATAL);
        EXPECT_EQ(status, c.want);
        bool drop = false;
        for (const std::string& line : fake.log)
            drop = drop || line == "EXECUTE drop table " + n("t_r");
        EXPECT_EQ(drop, c.dropped);
        EXPECT_EQ(fake.cursors, c.stage == 1 ? 2 : 0);
    }
}

// A read that fails after some rows is an error, not a shorter report.
TEST_F(SortTable, ReadFailingHalfWay) {
    ASSERT_EQ(r->userStart(DEST_FILE, "/dev/null"), 0);
    for (int i = 1; i <= 4; i++)
        ASSERT_EQ(output(i, "x"), 0);
    onRow = [] {
        if (seen.size() == 2)
            fake.fail["FETCH"] = -1;
    };
    r->userFinish();
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(exeptionClass, EXC_FATAL);
    EXPECT_EQ(status, REP_ERR_SORT_READ);
    EXPECT_EQ(last(), "EXECUTE drop table " + n("t_r"));
    EXPECT_EQ(fake.cursors, 0);
}

// START or FINISH of the report from one of its own sections while FINISH
// reads the sorted rows: an error, and the reading stops cleanly.
TEST_F(SortTable, StatementsOfTheReportWhileItsRowsAreRead) {
    for (bool start : {false, true}) {
        SCOPED_TRACE(start ? "START" : "FINISH");
        ASSERT_EQ(r->userStart(DEST_FILE, "/dev/null"), 0);
        for (int i = 1; i <= 3; i++)
            ASSERT_EQ(output(i, "x"), 0);
        seen.clear();
        onRow = [this, start] {
            if (start)
                r->userStart(DEST_FILE, "/dev/null");
            else
                r->userFinish();
        };
        r->userFinish();
        onRow = nullptr;
        EXPECT_EQ(seen.size(), 1u);
        EXPECT_EQ(exeptionClass, EXC_FATAL);
        EXPECT_EQ(status, start ? REP_ERR_SORT_TABLE : REP_ERR_SORT_READ);
        EXPECT_EQ(last(), "EXECUTE drop table " + n("t_r"));
        EXPECT_EQ(fake.cursors, 0);
        clearException();
        r->flags &= ~Report::RF_STARTED;
    }
}

// A report started again drops its table first; the exit drops a table
// left open.
TEST_F(SortTable, StartedAgainAndExit) {
    ASSERT_EQ(r->userStart(DEST_FILE, "/dev/null"), 0);
    ASSERT_EQ(output(1, "x"), 0);
    fake.log.clear();
    ASSERT_EQ(r->userStart(DEST_FILE, "/dev/null"), 0);
    ASSERT_GE(fake.log.size(), 6u);
    EXPECT_EQ(fake.log[4], "EXECUTE drop table " + n("t_r"));
    EXPECT_EQ(fake.log[5].rfind("EXECUTE create temp table", 0), 0u);
    EXPECT_EQ(fake.cursors, 2);
    ASSERT_EQ(output(2, "y"), 0);
    fake.log.clear();
    std::string table = n("t_r");
    reportExit();
    EXPECT_EQ(last(), "EXECUTE drop table " + table);
    EXPECT_EQ(fake.cursors, 0);
}

}  // namespace

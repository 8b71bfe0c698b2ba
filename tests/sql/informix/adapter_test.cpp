// The Informix back-end over SQLite in process: host variables in and out,
// the values stored into typed columns, warnings, interrupts and the
// environment set-up of the database interface.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/time.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sql/informix/ixback.h"
#include "tests/lib/child.h"
#include "tests/values/valuekit.h"
#include "values/date.h"

namespace {

// Each test gets a new database t in its own temporary directory. SQLite keeps it in t.db, which
// stored() opens directly.
class Adapter : public ::testing::Test {
protected:
    std::string dir, db;

    void SetUp() override {
        // The final 0 keeps an INFORMIXDIR that is already set. MDY4/ makes dates read and print
        // as month/day/four-digit year with slashes.
        setenv("INFORMIXDIR", "/usr/quant", 0);
        setDbdate("MDY4/", nullptr);
        dir = makeTempDir("adapter");
        db = dir + "/t";
        ASSERT_EQ(SqlBack::execute(("create database " + db).c_str(), nullptr), 0);
    }
    // Ends the back-end's session after each test.
    void TearDown() override { SqlBack::sqlexit(); }

    static int exec(const char* sql) { return SqlBack::execute(sql, nullptr); }

    // The value of a query, read by the sqlite3 library itself.
    std::string stored(const char* sql) {
        sqlite3* h = nullptr;
        sqlite3_open((db + ".db").c_str(), &h);
        sqlite3_stmt* st = nullptr;
        // Returns the first column of the first row as text: "<error>" when the query fails to
        // prepare or gives no row, "<NULL>" for SQL NULL.
        std::string out = "<error>";
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            out = t ? reinterpret_cast<const char*>(t) : "<NULL>";
        }
        sqlite3_finalize(st);
        sqlite3_close(h);
        return out;
    }
};

// Written in the signal handler, hence volatile sig_atomic_t; a count above 0 shows the handler
// ran.
volatile sig_atomic_t alarms = 0;
void onAlarm(int) {
    alarms = alarms + 1;
    // Cancels the statement the back-end is running, from inside the handler.
    SqlBack::interrupt();
}

}  // namespace

TEST_F(Adapter, CharsArePaddedAndCutWithAWarning) {
    ASSERT_EQ(exec("create table t (v varchar(20))"), 0);
    ASSERT_EQ(exec("insert into t values ('abcdefghij')"), 0);
    // Five characters and a terminator. 'abcdefghij' is cut to abcde with a warning, 'ab' is
    // padded with blanks to five, and both end with a zero byte.
    valuekit::Val c = valuekit::chars("", 5);
    SqlVars* into = newIntoVars(1);
    into->bindField(&c.f);
    EXPECT_EQ(SqlBack::select("select v from t", nullptr, into), 0);
    EXPECT_EQ(std::string(c.store, 6), std::string("abcde\0", 6));
    EXPECT_EQ(SqlBack::sqlWarning(), -1374);

    ASSERT_EQ(exec("update t set v = 'ab'"), 0);
    // A fresh into list is built and bound for each select.
    into = newIntoVars(1);
    into->bindField(&c.f);
    EXPECT_EQ(SqlBack::select("select v from t", nullptr, into), 0);
    EXPECT_EQ(std::string(c.store, 6), std::string("ab   \0", 6));
    EXPECT_EQ(SqlBack::sqlWarning(), 0);

    // Two columns into one variable: the warning of the counts.
    into = newIntoVars(1);
    into->bindField(&c.f);
    EXPECT_EQ(SqlBack::select("select v, v from t", nullptr, into), 0);
    EXPECT_EQ(SqlBack::sqlWarning(), -1376);
}

// A value stored into a column takes the column's type first.
TEST_F(Adapter, ValuesTakeTheirColumnsType) {
    ASSERT_EQ(exec("create table t (c char(10), d decimal(10,2), day date, n integer)"), 0);
    int32_t march7 = 0;
    // Fills march7 with the day number of March 7, 2024.
    mdyToDate(&march7, 3, 7, 2024);
    valuekit::Val day = valuekit::date(march7);
    // Assigned 1.2356, then stored into decimal(10,2), it is rounded to 1.24.
    valuekit::Val amount = valuekit::typed(TY_DECIMAL, 22, qualDecMake(10, 4));
    ASSERT_EQ(amount->assignChar("1.2356"), 0);
    valuekit::Val when = valuekit::chars("12/25/2023", 12);
    valuekit::Val n = valuekit::chars("42", 4);
    SqlVars* use = newUseVars(4);
    use->bindField(&day.f);
    use->bindField(&amount.f);
    use->bindField(&when.f);
    use->bindField(&n.f);
    ASSERT_EQ(SqlBack::execute("insert into t values (?, ?, ?, ?)", use), 0);
    // The date goes into char(10) as 03/07/2024 by the MDY4/ format. The text 12/25/2023 goes into
    // the date column, read back by SQLite as 2023-12-25, and '42' into the integer column as an
    // integer.
    EXPECT_EQ(stored("select c || '|' || d || '|' || day || '|' || typeof(n) || n from t"),
              "03/07/2024|1.24|2023-12-25|integer42");

    valuekit::Val bad = valuekit::chars("abc", 4);
    use = newUseVars(1);
    use->bindField(&bad.f);
    // Text that is no integer fails the insert, and the count of 1 shows no row was added.
    EXPECT_EQ(SqlBack::execute("insert into t (n) values (?)", use), -1213);
    EXPECT_EQ(stored("select count(*) from t"), "1");
}

TEST_F(Adapter, ExpressionColumnsAreDescribed) {
    ASSERT_EQ(exec("create table t (x decimal(8,2))"), 0);
    ASSERT_EQ(exec("insert into t values (1.5)"), 0);
    Cursor c;
    ASSERT_EQ(c.cuDeclareDynamic("dyn",
                                 "select count(*), x * 2, 'a' || 'b', x, substr('hello', "
                                 "x + 1, 2), 'x' || (x + 1) y, x / 3, 12345678901 from t"),
              0);
    // Described in select-list order: count as INTEGER, arithmetic, the bare column and the
    // eleven-digit literal as DECIMAL, concatenations and substr as VARCHAR.
    const char* const types[] = {"INTEGER", "DECIMAL", "VARCHAR", "DECIMAL",
                                 "VARCHAR", "VARCHAR", "DECIMAL", "DECIMAL"};
    ASSERT_EQ(SqlBack::getSqlCount(), static_cast<int>(std::size(types)));
    for (int i = 0; i < static_cast<int>(std::size(types)); i++)
        EXPECT_STREQ(SqlBack::getSqlType(i), types[i]) << i;
    // Item 3 is named after its column and item 5 after its alias.
    EXPECT_STREQ(SqlBack::getSqlName(3), "x");
    EXPECT_STREQ(SqlBack::getSqlName(5), "y");
    c.cuFree();
}

// The interrupt handler cancels the statement in progress.
TEST_F(Adapter, Interrupt) {
    struct sigaction sa = {}, old = {};
    sa.sa_handler = onAlarm;
    sigaction(SIGALRM, &sa, &old);
    // SIGALRM fires every 50 ms from 50 ms on, and each time asks for an interrupt. The recursive
    // query has no end, so only the interrupt stops it.
    itimerval t = {{0, 50000}, {0, 50000}};
    setitimer(ITIMER_REAL, &t, nullptr);
    valuekit::Val n = valuekit::integer(0);
    SqlVars* into = newIntoVars(1);
    into->bindField(&n.f);
    int rc = SqlBack::select(
        "with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c",
        nullptr, into);
    // The timer and the old handler are restored before the checks, so no alarm reaches a later
    // test.
    itimerval off = {};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &old, nullptr);
    EXPECT_EQ(rc, -213);
    EXPECT_GT(alarms, 0);
}

TEST(Environment, InetLogin) {
    unsetenv("INFORMIXSERVER");
    // A HOST login leaves INFORMIXSERVER unset. The names InformixServer and infxserver set it.
    SqlBack::inetLogin("HOST", "elsewhere");
    EXPECT_EQ(std::getenv("INFORMIXSERVER"), nullptr);
    SqlBack::inetLogin("InformixServer", "prod_tcp");
    ASSERT_NE(std::getenv("INFORMIXSERVER"), nullptr);
    EXPECT_STREQ(std::getenv("INFORMIXSERVER"), "prod_tcp");
    // A 2000-character value is kept whole.
    std::string long_name(2000, 's');
    SqlBack::inetLogin("infxserver", long_name.c_str());
    EXPECT_EQ(std::string(std::getenv("INFORMIXSERVER")), long_name);
}

// A remote client gets the default service and protocol; without a user
// name it cannot start; without INFORMIXDIR nothing starts. The set-up runs
// once per process: each case runs in a fresh one.
TEST(EnvironmentDeathTest, SetUp) {
    // The threadsafe style runs each EXPECT_EXIT in a newly started process instead of forking
    // this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With debug on, each login goes to standard error. The pattern allows each line once, so the
    // second initInfxEnv adds nothing.
    EXPECT_EXIT(
        {
            setenv("INFORMIXDIR", "/usr/quant", 1);
            setenv("REMOTEADDRESS", "10.0.0.1", 1);
            unsetenv("INFORMIXSERVICE");
            unsetenv("INFORMIXPROTOCOL");
            setenv("INFORMIXHOST", "dbhost", 1);
            setenv("USERNAME", "tester", 1);
            SqlBack::debug = 1;
            initInfxEnv();
            initInfxEnv();
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "^InetLogin.name=HOST,val=dbhost\nInetLogin.name=SERVICE,val=turbo\n"
        "InetLogin.name=PROTOCOL,val=olsoctcp\nInetLogin.name=USER,val=tester\n$");
    // Without USERNAME and LOGNAME: exit status 255, with -6102 on standard error.
    EXPECT_EXIT(
        {
            setenv("INFORMIXDIR", "/usr/quant", 1);
            setenv("REMOTEADDRESS", "10.0.0.1", 1);
            unsetenv("USERNAME");
            unsetenv("LOGNAME");
            initInfxEnv();
        },
        testing::ExitedWithCode(255), "-6102");
    EXPECT_EXIT(
        {
            unsetenv("INFORMIXDIR");
            initInfxEnv();
        },
        testing::ExitedWithCode(255), "-6105");
}

// The report writer's sort table: a temporary table of the parameters'
// types, an insert cursor fed with PUT, and a select cursor in ORDER BY
// order, all through the back-end interface.
TEST_F(Adapter, ReportSortTable) {
    // A decimal, an 11-character char and a date, the types of the sort table's three parameters.
    const FieldType amountType = {TY_DECIMAL, 22, 0, nullptr, nullptr};
    const FieldType nameType = {TY_CHAR, 11, 0, nullptr, nullptr};
    const FieldType dayType = Field::FT_Date;
    const FieldType* types[] = {&amountType, &nameType, &dayType};
    valuekit::Val vars[3];
    // vars feed the insert cursor as use variables; copies receive each fetched row as into
    // variables.
    DField copies[3];
    SqlVars* use = newUseVars(3);
    SqlVars* into = newIntoVars(3);
    std::string create = "create temp table t_r0(", insert = "insert into t_r0 values (";
    for (int i = 0; i < 3; i++) {
        vars[i].ft = *types[i];
        vars[i].ft.ftInitField(&vars[i].f, vars[i].store);
        copies[i].retype(*types[i]);
        use->bindField(&vars[i].f);
        into->bindField(&copies[i]);
        // Builds "create temp table t_r0(par0 T0,par1 T1,par2 T2)" and "insert into t_r0 values
        // (?,?,?) ", each T as sqlTypeName names it.
        create +=
            std::string(i ? "," : "") + "par" + std::to_string(i) + " " + sqlTypeName(types[i]);
        insert += i ? ",?" : "?";
    }
    create += ") with no log";
    insert += ") ";
    ASSERT_EQ(exec(create.c_str()), 0);
    ASSERT_EQ(exec("create index i_r0 on t_r0 (par0 desc,par1 )"), 0);
    Cursor put, get;
    // Declared on the insert, put sends the current values of vars at each cuPut.
    ASSERT_EQ(put.cuDeclare("s_r0", 0, use, nullptr, insert.c_str(), 1), 0);
    ASSERT_EQ(put.cuOpen(nullptr, 0), 0);
    ASSERT_EQ(
        get.cuDeclare("c_r0", 0, nullptr, into, "select * from t_r0 order by par0 desc,par1 ", 1),
        0);
    const char* rows[][3] = {{"10.5", "b", "01/02/2024"},
                             {"-3", "a", "01/01/2024"},
                             {"10.5", "a", "12/31/2023"},
                             {"100", "z", ""},
                             {"9.99", "", "02/29/2024"}};
    // An empty string goes in as NULL: row 4's date and row 5's name fetch as NULL.
    for (auto& row : rows) {
        for (int i = 0; i < 3; i++)
            ASSERT_EQ(vars[i]->assignChar(row[i]), 0);
        ASSERT_EQ(put.cuPut(nullptr), 0);
    }
    ASSERT_EQ(put.cuClose(), 0);
    // After the close, errd slot 2 reports the five rows inserted.
    EXPECT_EQ(SqlBack::getErrd(2), 5);
    ASSERT_EQ(get.cuOpen(nullptr, 0), 0);
    std::vector<std::string> got;
    // Fetches until a nonzero status, which at the end of rows is 100.
    while (get.cuFetch(nullptr, FETCH_NEXT, 0) == 0)
        got.push_back(valuekit::show(copies[0]) + "|" + valuekit::show(copies[1]) + "|" +
                      valuekit::show(copies[2]));
    EXPECT_EQ(SqlBack::getCode(), 100);
    get.cuClose();
    EXPECT_EQ(exec("drop table t_r0"), 0);
    // Day numbers: 45290 is 12/31/2023.
    EXPECT_EQ(got, (std::vector<std::string>{"100|[z         ]|NULL", "10.5|[a         ]|45290",
                                             "10.5|[b         ]|45292", "9.99|NULL|45350",
                                             "-3|[a         ]|45291"}));
    put.cuFree();
    get.cuFree();
}

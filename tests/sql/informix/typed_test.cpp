// Values written into typed columns (INSERT values, UPDATE SET, LOAD
// fields) take the column's type: a value that does not convert is the
// conversion error, one that does not fit the column is -1226, and nothing
// of the statement is stored. The sqlite3 shell reads the file back.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "sql/sqlload.h"
#include "tests/sql/informix/ixdbtest.h"

namespace {

class Typed : public IxDatabaseTest {
protected:
    const char* dirPrefix() const override { return "typed"; }

    // The statements of a table of cases on the table t, each checked for
    // its status and for what t then holds.
    struct Case {
        const char* sql;
        int status;
        const char* stored;  // select * from t, rows by rowid
    };
    void run(const Case* cases, size_t n) {
        for (size_t k = 0; k < n; k++) {
            EXPECT_EQ(exec(cases[k].sql), cases[k].status) << cases[k].sql;
            EXPECT_EQ(shell("select * from t order by rowid"), cases[k].stored) << cases[k].sql;
        }
    }
};

TEST_F(Typed, LiteralsTakeTheColumnsType) {
    TOV_NEED("sqlite3");  // reads the file back
    ASSERT_EQ(
        exec("create table t (i integer, s smallint, d decimal(5,2), m money(12,2), f float)"), 0);
    const Case cases[] = {
        {"insert into t (i) values ('notanumber')", -1213, ""},
        {"insert into t (d) values (100000)", -1226, ""},
        {"insert into t (d) values (999.995)", -1226, ""},
        {"insert into t (d) values ('abc')", -1213, ""},
        {"insert into t (m) values (10000000000.00)", -1226, ""},
        {"insert into t (s) values (40000)", -1214, ""},
        {"insert into t (i) values (3000000000)", -1215, ""},
        // A failing value keeps the whole statement out.
        {"insert into t values (1, 2, 3, 4, 'x')", -1213, ""},
        {"insert into t values ('42', '7', -999.994, '12.345', '2.5')", 0,
         "42|7|-999.99|12.35|2.5"},
        {"insert into t (i, s, d) values (1.9, -3.7, '')", 0, "42|7|-999.99|12.35|2.5\n1|-3|||"},
        {"update t set m = 10000000000.00", -1226, "42|7|-999.99|12.35|2.5\n1|-3|||"},
        {"update t set d = 123456789.00 where i = 1", -1226, "42|7|-999.99|12.35|2.5\n1|-3|||"},
        {"update t set i = 'x1' where i = 1", -1213, "42|7|-999.99|12.35|2.5\n1|-3|||"},
        // Expressions: the first row would fit, the second does not.
        {"update t set m = 9999999999.99 where i = 1", 0,
         "42|7|-999.99|12.35|2.5\n1|-3||9999999999.99|"},
        {"update t set m = m * 100 + 0.005", -1226, "42|7|-999.99|12.35|2.5\n1|-3||9999999999.99|"},
        {"update t set m = m + 0.005 where i = 42", 0,
         "42|7|-999.99|12.36|2.5\n1|-3||9999999999.99|"},
        {"update t set s = i * 1000", -1214, "42|7|-999.99|12.36|2.5\n1|-3||9999999999.99|"},
        {"update t set d = d / 2, s = s + 1 where i = 42", 0,
         "42|8|-500|12.36|2.5\n1|-3||9999999999.99|"},
    };
    run(cases, std::size(cases));
}

TEST_F(Typed, HostVariablesTakeTheColumnsType) {
    TOV_NEED("sqlite3");  // reads the file back
    ASSERT_EQ(exec("create table t (d decimal(5,2), m money(12,2))"), 0);
    struct Bound {
        const char* value;
        int status;
    } bound[] = {
        {"100000", -1226},  {"1234.5", -1226}, {"-99999999999", -1226},
        {"999.999", -1226}, {"-12.345", 0},    {"abc", -1213},
    };
    for (const Bound& b : bound) {
        valuekit::Val v = valuekit::chars(b.value, 20);
        SqlVars* use = newUseVars(1);
        use->bindField(&v.f);
        EXPECT_EQ(SqlBack::execute("insert into t (d) values (?)", use), b.status) << b.value;
    }
    valuekit::Val big = valuekit::money("10000000000.00");
    SqlVars* use = newUseVars(1);
    use->bindField(&big.f);
    EXPECT_EQ(SqlBack::execute("update t set m = ?", use), -1226);
    valuekit::Val wide = valuekit::dec("99999999999", qualDecMake(32, 255));
    use = newUseVars(1);
    use->bindField(&wide.f);
    EXPECT_EQ(SqlBack::execute("update t set d = ?", use), -1226);
    EXPECT_EQ(shell("select d, m from t"), "-12.35|");
}

// LOAD checks each field against its column's type, not DECIMAL(32).
TEST_F(Typed, LoadFieldsTakeTheColumnsType) {
    TOV_NEED("sqlite3");  // reads the file back
    ASSERT_EQ(exec("create table t (n integer, d decimal(5,2))"), 0);
    struct Load {
        const char* lines;
        int status;
        const char* stored;
    } loads[] = {
        {"1|1.005|\n2|-999.99|\n", 0, "1|1.01\n2|-999.99"},
        {"3|1234.5|\n", -1226, "1|1.01\n2|-999.99"},
        {"4|-99999999999|\n", -1226, "1|1.01\n2|-999.99"},
        {"x|1|\n", -1213, "1|1.01\n2|-999.99"},
    };
    for (const Load& l : loads) {
        std::string file = dir + "/in.unl";
        std::ofstream(file) << l.lines;
        EXPECT_EQ(sqlLoad(file.c_str(), "", "insert into t"), l.status) << l.lines;
        EXPECT_EQ(shell("select * from t order by rowid"), l.stored) << l.lines;
    }
}

// A table made with the sqlite3 shell: its declared types are honoured.
TEST_F(Typed, TablesMadeOutsideKeepTheirTypes) {
    TOV_NEED("sqlite3");  // reads the file back
    ASSERT_EQ(shell("create table t (n integer, d decimal(5,2), m money(12,2), c char(3))"), "");
    const Case cases[] = {
        {"insert into t (n) values ('abc')", -1213, ""},
        {"insert into t (d) values (1000)", -1226, ""},
        {"insert into t values (7, -1.005, 10.125, 'abcdef')", 0, "7|-1.01|10.13|abc"},
        {"update t set m = m * 1000000000", -1226, "7|-1.01|10.13|abc"},
        {"update t set m = m + 0.01, d = -d", 0, "7|1.01|10.14|abc"},
    };
    run(cases, std::size(cases));
    valuekit::Val v = valuekit::chars("x", 4);
    SqlVars* use = newUseVars(1);
    use->bindField(&v.f);
    EXPECT_EQ(SqlBack::execute("insert into t (n) values (?)", use), -1213);
    EXPECT_EQ(shell("select count(*) from t"), "1");
}

}  // namespace

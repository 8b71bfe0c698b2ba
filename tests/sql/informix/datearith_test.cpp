// DATE, DATETIME and INTERVAL arithmetic inside SQL computes what the
// program's own operators compute: values of one row through the adapter,
// what was stored read back with the sqlite3 shell, and the types that
// DESCRIBE gives for such expressions.
#include <iterator>
#include <string>

#include "sql/informix/esql.h"
#include "tests/sql/informix/ixdbtest.h"

namespace {

class DateArith : public IxDatabaseTest {
protected:
    const char* dirPrefix() const override { return "datearith"; }

    void SetUp() override {
        IxDatabaseTest::SetUp();
        ASSERT_EQ(exec("create table t (d date, e date, dt datetime year to second,"
                       " hm datetime hour to minute, iv interval day(3) to hour, n integer,"
                       " f decimal(8,2), w interval hour(4) to minute)"),
                  0);
        ASSERT_EQ(exec("insert into t values ('2024-03-07', '2024-01-01', '2024-03-07 10:30:00',"
                       " '10:30', '5 03', 30, -1.7, null)"),
                  0);
    }

    // The one value of a query fetched into a VARCHAR, or the status and
    // SQLCA.SQLERRM of a query that fails.
    static std::string valueOf(const std::string& sql) {
        valuekit::Val v = valuekit::varchar("", 40);
        SqlVars* into = newIntoVars(1);
        into->bindField(&v.f);
        int rc = SqlBack::select(sql.c_str(), nullptr, into);
        if (rc != 0)
            return std::to_string(rc) + " " + sqlca.sqlerrm;
        return valuekit::show(v.f);
    }
};

// Day number of 7 March 2024: 45357.
TEST_F(DateArith, AsTheOperatorsCompute) {
    struct Case {
        const char* expression;
        const char* want;
    } cases[] = {
        // DATE and a number: a DATE of the number's integer part (fetched
        // into a text in the DBDATE format), either side.
        {"d - 30", "[02/06/2024]"},
        {"d + n", "[04/06/2024]"},
        {"d - f", "[03/08/2024]"},
        {"f + d", "[03/06/2024]"},
        {"today - 1 - today", "[-1]"},
        {"mdy(3, 1, 2024) - 1", "[02/29/2024]"},
        // DATE - DATE: the days between; a text in a DATE's stored form is one.
        {"d - e", "[66]"},
        {"d - '2024-03-01'", "[6]"},
        {"d + 1 units day - e", "[67]"},
        // The other pairs of the operator table as it gives them.
        {"d * 2", "[05/13/2148]"},
        {"d + d", "[05/13/2148]"},
        {"d / 2", "[22678]"},
        {"d % 7", "[4]"},
        // DATETIME and INTERVAL.
        {"dt + iv", "[2024-03-12 13:30:00]"},
        {"iv + dt", "[2024-03-12 13:30:00]"},
        {"dt - iv - iv", "[2024-02-26 04:30:00]"},
        {"dt - datetime (2024-03-01 00:00:00) year to second", "[        6 10:30:00]"},
        {"extend(d, year to minute) + iv", "[2024-03-12 03:00]"},
        {"hm + interval (90) minute(3) to minute", "[12:00]"},
        {"d + interval (1) day to day", "[2024-03-08]"},
        {"5 units day + dt", "[2024-03-12 10:30:00]"},
        {"iv * 2", "[    10 06]"},
        {"iv / 2", "[   2 13]"},
        {"(dt - dt) + iv", "[        5 03:00:00]"},
        {"current - current", "[        0 00:00:00.000]"},
        // What the operators refuse or have no value for fails the statement.
        {"dt + 1", "-1260 DATETIME YEAR TO SECOND + INTEGER"},
        {"dt + dt", "-1260 DATETIME YEAR TO SECOND + DATETIME YEAR TO SECOND"},
        {"iv * iv", "-1260 INTERVAL DAY(3) TO HOUR * INTERVAL DAY(3) TO HOUR"},
        {"dt * iv", "-1260 DATETIME YEAR TO SECOND * INTERVAL DAY(3) TO HOUR"},
        {"-d", "-5010 - DATE"},
        {"-dt", "-5010 - DATETIME YEAR TO SECOND"},
        {"- iv", "-5010 - INTERVAL DAY(3) TO HOUR"},
        {"dt % 2", "-5010 DATETIME YEAR TO SECOND MOD INTEGER"},
        {"iv / 0", "-1202 "},
        {"datetime (2024-01-31) year to day + interval (1) month to month", "-1267 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valueOf(std::string("select ") + c.expression + " from t"), c.want)
            << c.expression;
}

// A condition, an order and the columns written by such expressions; a
// statement that fails on one row changes nothing.
TEST_F(DateArith, StoredAndCompared) {
    TOV_NEED("sqlite3");  // reads the file back
    ASSERT_EQ(exec("insert into t values ('2023-12-01', '2024-01-01', '2024-02-01 01:00:00',"
                   " '23:59', '-1 01', 1, 0, null)"),
              0);
    EXPECT_EQ(valueOf("select count(*) from t where d - 30 > e"), "[1]");
    EXPECT_EQ(valueOf("select count(*) from t where d between e - 31 and e + 1"), "[1]");
    EXPECT_EQ(valueOf("select group_concat(n) from (select n from t order by d + n desc)"),
              "[30,1]");
    EXPECT_EQ(exec("update t set d = d + n, e = e - f, w = iv, dt = dt + iv"), 0);
    EXPECT_EQ(shell("select d, e, dt, w from t order by rowid"),
              "2024-04-06|2024-01-02|2024-03-12 13:30:00|  123:00\n"
              "2023-12-02|2024-01-01|2024-01-31 00:00:00|  -25:00");
    // 31 January and a month: no such day, in one row of the two.
    EXPECT_EQ(exec("update t set dt = dt + interval (1) month to month"), -1267);
    EXPECT_EQ(exec("update t set d = d + dt"), -1260);
    EXPECT_EQ(shell("select d, dt from t order by rowid"),
              "2024-04-06|2024-03-12 13:30:00\n2023-12-02|2024-01-31 00:00:00");
}

// DESCRIBE gives such an expression its type, and a FETCH converts from it.
TEST_F(DateArith, Described) {
    Cursor c;
    ASSERT_EQ(c.cuDeclareDynamic("dyn",
                                 "select d + 1, d - e, dt - iv, dt - dt, today, mdy(1, 2, 2024),"
                                 " extend(d, year to hour), 5 units day, d + 1 units day from t"),
              0);
    const char* const types[] = {"DATE", "INTEGER",  "DATETIME", "INTERVAL", "DATE",
                                 "DATE", "DATETIME", "INTERVAL", "DATE"};
    const int lengths[] = {4, 4, 0x0E0A, 0x0E4A, 4, 4, 0x0A06, 0x0944, 4};
    ASSERT_EQ(SqlBack::getSqlCount(), static_cast<int>(std::size(types)));
    for (int i = 0; i < static_cast<int>(std::size(types)); i++) {
        EXPECT_STREQ(SqlBack::getSqlType(i), types[i]) << i;
        EXPECT_EQ(SqlBack::getSqlLength(i), lengths[i]) << i;
    }
    c.cuFree();
    // d + 1 into a DATE and into an INTEGER (its day number).
    valuekit::Val day = valuekit::date(0), number = valuekit::integer(0);
    SqlVars* into = newIntoVars(2);
    into->bindField(&day.f);
    into->bindField(&number.f);
    ASSERT_EQ(SqlBack::select("select d + 1, d + 1 from t", nullptr, into), 0);
    EXPECT_EQ(valuekit::show(day.f), "45358");
    EXPECT_EQ(valuekit::show(number.f), "45358");
}

// Where SQLite takes only an integer, an expression is brought to one as an
// assignment does.
TEST_F(DateArith, LimitAndOffset) {
    for (int k = 0; k < 5; k++)
        ASSERT_EQ(exec("insert into t (n) values (" + std::to_string(k) + ")"), 0);
    EXPECT_EQ(valueOf("select group_concat(n) from (select n from t where d is null order by n"
                      " limit 10/3)"),
              "[0,1,2]");
    EXPECT_EQ(valueOf("select group_concat(n) from (select n from t where d is null order by n"
                      " limit 7 / 2 offset 2.9)"),
              "[2,3,4]");
    EXPECT_EQ(valueOf("select group_concat(n) from (select n from t where d is null order by n"
                      " limit 1, 2 * 1.5)"),
              "[1,2,3]");
    EXPECT_EQ(valueOf("select n from t limit 'x'"), "-1213 ");
    // A DECIMAL host variable.
    valuekit::Val two = valuekit::dec("2.9"), v = valuekit::varchar("", 40);
    SqlVars* use = newUseVars(1);
    use->bindField(&two.f);
    SqlVars* into = newIntoVars(1);
    into->bindField(&v.f);
    ASSERT_EQ(SqlBack::select("select group_concat(n) from (select n from t where d is null"
                              " order by n limit ?)",
                              use, into),
              0);
    EXPECT_EQ(valuekit::show(v.f), "[0,1]");
}

}  // namespace

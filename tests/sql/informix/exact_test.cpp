// DECIMAL and MONEY stay exact inside SQL (arithmetic, aggregates,
// comparisons, ORDER BY, GROUP BY), and values written into typed columns
// take the column's type or fail the statement. Stored values are read
// back with the sqlite3 shell.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/sql/informix/ixdbtest.h"

namespace {

class Exact : public IxDatabaseTest {
protected:
    const char* dirPrefix() const override { return "exact"; }

    // A one-row query through the adapter, as a DECIMAL(32) text.
    static std::string decimalOf(const std::string& sql) {
        // The bound field is a DECIMAL of precision 32 built with qualDecMake(32, 255), so the
        // value's scale follows the result instead of being fixed; the 22 passed to
        // valuekit::typed stays as it stands.
        valuekit::Val d = valuekit::typed(TY_DECIMAL, 22, qualDecMake(32, 255));
        SqlVars* into = newIntoVars(1);
        into->bindField(&d.f);
        // A non-zero status comes back as the text "status N", so error cases compare as strings
        // like any value: a zero divisor reads "status -1202".
        int rc = SqlBack::select(sql.c_str(), nullptr, into);
        if (rc != 0)
            return "status " + std::to_string(rc);
        return valuekit::show(d.f);
    }
};

// Twenty integer digits and two of scale: more digits than a 64-bit integer holds and more than a
// double keeps exactly, so any pass through either type changes the last digits.
const char* const BIG = "12345678901234567890.12";

TEST_F(Exact, ThirtyTwoDigitsInsideSql) {
    ASSERT_EQ(exec("create table t (d decimal(32,2), m money(32,2), i integer)"), 0);
    // Two equal rows, so each sum is exactly twice BIG (24691357802469135780.24) and the average
    // is BIG again.
    for (int k = 0; k < 2; k++)
        ASSERT_EQ(exec(std::string("insert into t values (") + BIG + ", " + BIG + ", 3)"), 0);
    // Each expected text is exact: d / 4 is 12345678901234567890 / 4 = 3086419725308641972.5 plus
    // 0.12 / 4 = 0.03, giving ...972.53; the between bounds carry three decimals, finer than the
    // column's scale.
    struct Case {
        const char* sql;
        const char* want;
    } cases[] = {
        {"select sum(d) from t", "24691357802469135780.24"},
        {"select sum(m) from t", "24691357802469135780.24"},
        {"select total(d) from t", "24691357802469135780.24"},
        {"select avg(d) from t", "12345678901234567890.12"},
        {"select min(d * 2) from t", "24691357802469135780.24"},
        {"select max(d) + 0.01 from t", "12345678901234567890.13"},
        {"select d * 2 from t where rowid = 1", "24691357802469135780.24"},
        {"select d + m from t where rowid = 1", "24691357802469135780.24"},
        {"select d - 0.12 from t where rowid = 1", "12345678901234567890"},
        {"select -d from t where rowid = 1", "-12345678901234567890.12"},
        {"select d / 4 from t where rowid = 1", "3086419725308641972.53"},
        {"select d * i - m from t where rowid = 1", "24691357802469135780.24"},
        {"select (d + 1) * (2 - 1) from t where rowid = 1", "12345678901234567891.12"},
        {"select count(*) from t where d > 12345678901234567890.11", "2"},
        {"select count(*) from t where d < 12345678901234567890.13", "2"},
        {"select count(*) from t where d = 12345678901234567890.12", "2"},
        {"select count(*) from t where d > 12345678901234567890.12", "0"},
        {"select count(*) from t where d * 2 = 24691357802469135780.24", "2"},
        {"select count(*) from t where 24691357802469135780.23 < d + m", "2"},
        {"select count(*) from t where d between 12345678901234567890.115 and "
         "12345678901234567890.125",
         "2"},
        {"select count(*) from t where d in (12345678901234567890.12)", "2"},
        {"select count(*) from t where -d < -12345678901234567890.11", "2"},
        // Integer arithmetic stays SQLite's own; a quotient is a decimal.
        {"select i * 2 + 1 from t where rowid = 1", "7"},
        {"select i / 2 from t where rowid = 1", "1.5"},
    };
    // EXPECT rather than ASSERT, so every failing case is reported, each with its SQL text.
    for (const Case& c : cases)
        EXPECT_EQ(decimalOf(c.sql), c.want) << c.sql;
}

// Quotients, remainders and SQL's numeric functions over decimals,
// integers and REAL values; a zero divisor of any type is -1202.
TEST_F(Exact, QuotientsRemaindersAndFunctions) {
    // Remainders take the sign of the dividend and, as the -7.9 % 2 and mod(...890123.99, 1000)
    // cases show, drop its fraction first, giving -1 and -123; the lowest 64-bit integer % -1
    // gives 0, and its abs, 9223372036854775808, lies beyond the 64-bit range; round goes half
    // away from zero on the exact decimal, so round(1.005, 2) is 1.01 and round(99.95, 1) is 100;
    // 1 / 3 keeps 32 significant digits.
    struct Case {
        const char* sql;
        const char* want;
    } cases[] = {
        {"select 7 / 2", "3.5"},
        {"select 1 / 3", "0.33333333333333333333333333333333"},
        {"select -7 % 2", "-1"},
        {"select 7 % -2", "1"},
        {"select -7.9 % 2", "-1"},
        {"select mod(12345678901234567890123, 7)", "3"},
        {"select mod(-12345678901234567890123.99, 1000)", "-123"},
        {"select (-9223372036854775807 - 1) % -1", "0"},
        {"select 1 - 2 + 3 * 4 / 8 - 0.5", "0"},
        {"select 1.5 / 0", "status -1202"},
        {"select cast(1 as real) / 0", "status -1202"},
        {"select 5 % 0.5", "status -1202"},
        {"select 1 / (2 - 2)", "status -1202"},
        {"select round(1.005, 2)", "1.01"},
        {"select round(-1.005, 2)", "-1.01"},
        {"select round(125, -1)", "130"},
        {"select round(-125.5, -1)", "-130"},
        {"select round(12345678901234567890.5)", "12345678901234567891"},
        {"select round(99.95, 1)", "100"},
        {"select round(0.0049, 2)", "0"},
        {"select round(cast(2.5 as real))", "3"},
        {"select trunc(-1.99)", "-1"},
        {"select trunc(1.999, 2)", "1.99"},
        {"select trunc(1999, -2)", "1900"},
        {"select abs(-12345678901234567890.12)", "12345678901234567890.12"},
        {"select abs(-9223372036854775807 - 1)", "9223372036854775808"},
        {"select dec_num(cast(0.1 as real)) * 3 - 0.3", "0"},
    };
    // Each case runs through decimalOf on its own, so an error status in one case leaves the
    // others unaffected.
    for (const Case& c : cases)
        EXPECT_EQ(decimalOf(c.sql), c.want) << c.sql;
}

// -25.555 is rounded to the column's scale as 25.555 is.
TEST_F(Exact, NegativeLiteralsTakeTheColumnsScale) {
    TOV_NEED("sqlite3");  // reads the file back
    ASSERT_EQ(exec("create table t (d decimal(10,2))"), 0);
    // -25.555 and 25.555 both round half away from zero to two decimals: -25.56 and 25.56.
    ASSERT_EQ(exec("insert into t values (-25.555)"), 0);
    ASSERT_EQ(exec("insert into t values (25.555)"), 0);
    // A sign written apart from the number, or a leading plus, still gives a signed literal that
    // is rounded in the same way.
    ASSERT_EQ(exec("insert into t values (- 1.005)"), 0);
    ASSERT_EQ(exec("insert into t (d) values (+1.005)"), 0);
    EXPECT_EQ(shell("select d from t order by rowid"), "-25.56\n25.56\n-1.01\n1.01");
    // The four stored values cancel in pairs: -25.56 + 25.56 - 1.01 + 1.01 = 0.
    EXPECT_EQ(decimalOf("select sum(d) from t"), "0");
    // The WHERE matches the third row by its stored, rounded value -1.01; -7.125 is then rounded
    // to -7.13.
    ASSERT_EQ(exec("update t set d = -7.125 where d = -1.01"), 0);
    EXPECT_EQ(shell("select d from t where rowid = 3"), "-7.13");
}

// UPDATE ... SET balance = balance + ? adds exactly, whatever the size.
TEST_F(Exact, MoneyUpdateAddsExactly) {
    TOV_NEED("sqlite3");  // reads the file back
    ASSERT_EQ(exec("create table acct (id integer, balance money(32,2))"), 0);
    // 29 integer digits and two of scale: three additions of 0.01 carry into a 30th integer digit,
    // 100000000000000000000000000000.02, still within 32 digits.
    ASSERT_EQ(exec("insert into acct values (1, 99999999999999999999999999999.99)"), 0);
    ASSERT_EQ(exec("insert into acct values (2, -0.01)"), 0);
    valuekit::Val add = valuekit::money("0.01");
    for (int k = 0; k < 3; k++) {
        // Each execution gets its own use list, bound to the same money value.
        SqlVars* use = newUseVars(1);
        use->bindField(&add.f);
        ASSERT_EQ(SqlBack::execute("update acct set balance = balance + ?", use), 0);
    }
    EXPECT_EQ(shell("select id, balance from acct order by id"),
              "1|100000000000000000000000000000.02\n2|0.02");
    // A scale of 3: 0.02 - 1234567890123456789012.345 is -1234567890123456789012.325, which the
    // column's scale of 2 rounds half away from zero to ...012.33.
    valuekit::Val big = valuekit::money("1234567890123456789012.345");
    SqlVars* use = newUseVars(1);
    use->bindField(&big.f);
    ASSERT_EQ(SqlBack::execute("update acct set balance = balance - ? where id = 2", use), 0);
    EXPECT_EQ(shell("select balance from acct where id = 2"), "-1234567890123456789012.33");
}

// Generated rows (up to 32 digits, negative, mixed scales): what SQL
// computed, as the sqlite3 shell reads it back, against Python's decimal.
TEST_F(Exact, GeneratedRowsAgreeWithPythonDecimal) {
    TOV_NEED("sqlite3");  // reads the file back
    ASSERT_EQ(exec("create table t (id integer, a decimal(32,2), b decimal(14,6))"), 0);
    unsigned long long seed = 20240307;
    // A fixed seed and a linear congruential step make every run write the same rows; the upper
    // bits of the state are reduced modulo n, giving 0 to n - 1.
    auto next = [&seed](unsigned long long n) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return (seed >> 33) % n;
    };
    // b from a small set, so that GROUP BY b has groups.
    std::vector<std::string> bs;
    for (int k = 0; k < 12; k++) {
        // Up to eight digits, with a point put before the last three: 1234567 becomes 1234.567,
        // and 42 becomes .42, then 0.42 below; every third value is negative.
        std::string v = std::to_string(next(100000000));
        v.insert(v.size() > 3 ? v.size() - 3 : 0, ".");
        if (v[0] == '.')
            v = "0" + v;
        bs.push_back((k % 3 == 0 ? "-" : "") + v);
    }
    // Zero is a group of its own, and the value given to the duplicate row below.
    bs.push_back("0");
    std::string pivot;
    for (int id = 1; id <= 240; id++) {
        // From 1 to 30 integer digits with a first digit that is never 0, so no number has a
        // leading zero.
        int digits = 1 + static_cast<int>(next(30));  // integer digits
        std::string a;
        for (int k = 0; k < digits; k++)
            a += static_cast<char>('0' + (k == 0 ? 1 + next(9) : next(10)));
        // A third decimal makes the insert round to the column's scale of 2.
        int scale = static_cast<int>(next(4));  // 0 to 3 written, 2 kept
        if (scale > 0) {
            a += ".";
            for (int k = 0; k < scale; k++)
                a += static_cast<char>('0' + next(10));
        }
        if (next(3) == 0)
            a = "-" + a;
        const std::string& b = bs[next(bs.size())];
        // Even ids go in as literals in the statement text, odd ids as bound decimal parameters,
        // so both paths land in the same table.
        if (id % 2 == 0) {
            ASSERT_EQ(
                exec("insert into t values (" + std::to_string(id) + ", " + a + ", " + b + ")"), 0)
                << a;
        } else {
            valuekit::Val va = valuekit::dec(a.c_str(), qualDecMake(32, 255));
            valuekit::Val vb = valuekit::dec(b.c_str(), qualDecMake(32, 255));
            valuekit::Val vi = valuekit::integer(id);
            SqlVars* use = newUseVars(3);
            use->bindField(&vi.f);
            use->bindField(&va.f);
            use->bindField(&vb.f);
            ASSERT_EQ(SqlBack::execute("insert into t values (?, ?, ?)", use), 0) << a;
        }
        // The pivot is the stored text, after rounding, as the shell reads it, so it can be pasted
        // into SQL as a literal.
        if (id == 120)
            pivot = shell("select a from t where id = 120");
    }
    // A duplicate of the pivot, for the equality.
    ASSERT_EQ(exec("insert into t values (241, " + pivot + ", 0)"), 0);

    ASSERT_EQ(exec("create table r (id integer, add_ab varchar(80), sub_ab varchar(80), "
                   "mul_ab varchar(80), neg_a varchar(80), div_a varchar(80))"),
              0);
    // Each computed result is kept in a text column of r, one row per id, where the oracle script
    // can read it.
    ASSERT_EQ(exec("insert into r select id, a + b, a - b, a * b, -a, a / 7 from t"), 0);
    ASSERT_EQ(exec("create table agg (name varchar(20), v varchar(255))"), 0);
    // Each entry completes "insert into agg select", so it must yield a name and one value; PIVOT
    // marks where the pivot's text goes.
    const char* const aggregates[] = {
        "'sum_a', sum(a) from t",
        "'sum_b', sum(b) from t",
        "'total_a', total(a) from t",
        "'sum_ab', sum(a * b) from t",
        "'avg_a', avg(a) from t",
        "'min_a', min(a) from t",
        "'max_a', max(a) from t",
        "'max_add', max(a + b) from t",
        "'order_a', group_concat(id) from (select id from t order by a, id)",
        "'order_mul_desc', group_concat(id) from (select id from t order by a * b desc, id desc)",
        "'gt_pivot', count(*) from t where a > PIVOT",
        "'le_pivot', count(*) from t where a <= PIVOT",
        "'gt2_pivot', count(*) from t where a * 2 > PIVOT",
        "'eq_pivot', count(*) from t where a = PIVOT",
        "'neg_gt_b', count(*) from t where -a > b",
    };
    // q is a copy, so replacing PIVOT leaves the array as it is.
    for (std::string q : aggregates) {
        size_t at = q.find("PIVOT");
        if (at != std::string::npos)
            q.replace(at, 5, pivot);
        ASSERT_EQ(exec("insert into agg select " + q), 0) << q;
    }
    // The pivot is stored too, for the script to compute its counts from.
    ASSERT_EQ(exec("insert into agg values ('pivot', '" + pivot + "')"), 0);
    ASSERT_EQ(exec("create table grp (b decimal(14,6), n integer, s decimal(32,2))"), 0);
    ASSERT_EQ(exec("insert into grp select b, count(*), sum(a) from t group by b"), 0);

    std::string oracle = std::string(TOV_SOURCE_DIR) + "/tests/sql/informix/exact_oracle.py";
    // The script is given the database file; its error output goes into the same pipe, so any
    // message is seen.
    std::string cmd = "python3 '" + oracle + "' '" + db + ".db' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int status = pclose(p);
    // Agreement means a zero exit status and no output at all; whatever the script printed is
    // shown when the status fails.
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "");
}

}  // namespace

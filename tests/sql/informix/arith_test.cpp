// The arithmetic of statement texts carried into the exact functions.
#include <gtest/gtest.h>

#include <string>

#include "sql/informix/ixarith.h"

namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int k = 0; k < n; k++)
        out += s;
    return out;
}

}  // namespace

TEST(ExactArith, Rewrites) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        // Results carry the decimal order; select-list items keep their names.
        {"select d * 2 from t", "select (dec_mul(d, 2) COLLATE decimal) AS \"d * 2\" from t"},
        {"select d*2 x, a + b as \"s\" from t",
         "select (dec_mul(d, 2) COLLATE decimal) x, (dec_add(a, b) COLLATE decimal) as \"s\" from "
         "t"},
        // Precedence, parentheses, calls and unary minus: one call per
        // chain of a level, parentheses around an operand gone.
        {"select a + b * c - d / e from t",
         "select (dec_calc(a, '+', dec_mul(b, c), '-', dec_div(d, e)) COLLATE decimal) AS "
         "\"a + b * c - d / e\" from t"},
        {"select a - b - 1.5 from t",
         "select (dec_sub(a, b, '1.5') COLLATE decimal) AS \"a - b - 1.5\" from t"},
        {"select a * b / c * d from t",
         "select (dec_calc(a, '*', b, '/', c, '*', d) COLLATE decimal) AS \"a * b / c * d\" from "
         "t"},
        {"select sum((a + 1) * t.b) from t",
         "select sum((dec_mul(dec_add(a, 1), t.b) COLLATE decimal)) AS \"sum((a + 1) * t.b)\" "
         "from t"},
        {"select ((((a + 1)))) from t",
         "select (dec_add(a, 1) COLLATE decimal) AS \"((((a + 1))))\" from t"},
        {"select -d, - 2, -1.5, - -3, a - -2 from t",
         "select (dec_neg(d) COLLATE decimal) AS \"-d\", -2 AS \"- 2\", '-1.5' AS \"-1.5\", 3 AS "
         "\"- -3\", (dec_sub(a, -2) COLLATE decimal) AS \"a - -2\" from t"},
        {"select a * -b from t",
         "select (dec_mul(a, dec_neg(b)) COLLATE decimal) AS \"a * -b\" from t"},
        // || binds tighter than * and +.
        {"select a || b + 1 from t",
         "select (dec_add(a || b, 1) COLLATE decimal) AS \"a || b + 1\" from t"},
        {"select 'x' || (a + 1) from t",
         "select 'x' || ((dec_add(a, 1) COLLATE decimal)) AS \"'x' || (a + 1)\" from t"},
        // Quotients and remainders are never SQLite's own, even of integers.
        {"select 7 / 2, 7 % 0, sum(i) / count(*) from t",
         "select (dec_div(7, 2) COLLATE decimal) AS \"7 / 2\", (dec_mod(7, 0) COLLATE decimal) AS "
         "\"7 % 0\", (dec_div(sum(i), count(*)) COLLATE decimal) AS \"sum(i) / count(*)\" from t"},
        // Literals SQLite would read as doubles become texts; compared, as decimals.
        {"select * from t where d > 12345678901234567890.11",
         "select * from t where d > CAST('12345678901234567890.11' AS TEXT) COLLATE decimal"},
        {"select * from t where d * 2 <= e and f = 1e3",
         "select * from t where CAST(dec_mul(d, 2) AS TEXT) COLLATE decimal <= e and f = "
         "CAST('1e3' AS TEXT) COLLATE decimal"},
        {"select * from t where ((d + 1)) > 5",
         "select * from t where CAST(dec_add(d, 1) AS TEXT) COLLATE decimal > 5"},
        {"select * from t where d between -0.5 and 0.5",
         "select * from t where d between CAST('-0.5' AS TEXT) COLLATE decimal and '0.5'"},
        {"select * from t where d in (1.5, 2)", "select * from t where d in ('1.5', 2)"},
        {"select * from t order by d - 1 desc",
         "select * from t order by (dec_sub(d, 1) COLLATE decimal) desc"},
        {"select * from t where x = 12345678901234567890123",
         "select * from t where x = CAST('12345678901234567890123' AS TEXT) COLLATE decimal"},
        // Left as written: + - * of integer literals alone, names, strings
        // and parameters.
        {"select 1 + 2 * 3, i from t limit 10", "select 1 + 2 * 3, i from t limit 10"},
        {"select count(*), t.*, 'a-b' from t where c = ?",
         "select count(*), t.*, 'a-b' from t where c = ?"},
        {"select case when d > 0 then d * 2 else 0 end from t",
         "select case when d > 0 then (dec_mul(d, 2) COLLATE decimal) else 0 end AS \"case when d "
         "> 0 then d * 2 else 0 end\" from t"},
        {"select case when d > 0 then d else -e end - 1.5 from t",
         "select (dec_sub(case when d > 0 then d else (dec_neg(e) COLLATE decimal) end, '1.5') "
         "COLLATE decimal) AS \"case when d > 0 then d else -e end - 1.5\" from t"},
        {"update t set d = d + ?, e = 1.5 where id * 2 = 4.5",
         "update t set d = (dec_add(d, ?) COLLATE decimal), e = '1.5' where CAST(dec_mul(id, 2) "
         "AS TEXT) COLLATE decimal = CAST('4.5' AS TEXT) COLLATE decimal"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ixExactArith(c.in).sql, c.out) << c.in;
}

// A long chain is one call (cut every 100 operands), whatever its length;
// nesting beyond the pass's depth rewrites nothing and says so.
TEST(ExactArith, LengthAndDepth) {
    std::string sum = "i" + repeat(" + i", 249);
    IxArith a = ixExactArith("select " + sum + " from t");
    EXPECT_FALSE(a.tooDeep);
    EXPECT_EQ(a.sql, "select (dec_add(dec_add(dec_add(i" + repeat(", i", 99) + ")" +
                         repeat(", i", 99) + ")" + repeat(", i", 51) + ") COLLATE decimal) AS \"" +
                         sum + "\" from t");
    std::string parens = repeat("(", 90) + "i" + repeat(")", 90);
    EXPECT_EQ(ixExactArith("select " + parens + " * 2 from t").sql,
              "select (dec_mul(i, 2) COLLATE decimal) AS \"" + parens + " * 2\" from t");
    for (const std::string& deep :
         {repeat("(", IX_ARITH_DEPTH + 1) + "d + 1" + repeat(")", IX_ARITH_DEPTH + 1),
          repeat("(", 20000) + "d", repeat("- ", 20000) + "d", repeat("case when 1 then ", 5000)}) {
        IxArith r = ixExactArith("select " + deep + " from t");
        EXPECT_TRUE(r.tooDeep) << deep.substr(0, 40);
        EXPECT_EQ(r.sql, "select " + deep + " from t");
    }
    std::string fits = repeat("(", IX_ARITH_DEPTH) + "d + 1" + repeat(")", IX_ARITH_DEPTH);
    EXPECT_FALSE(ixExactArith("select " + fits + " from t").tooDeep);
}

// What each item of the outer select list gives, for the describe step.
TEST(ExactArith, Results) {
    using R = IxResult;
    struct Case {
        const char* in;
        std::vector<IxResult> results;
    } cases[] = {
        {"select substr('hello', a + 1, 2), 'x' || (a + 1), upper(n) u from t",
         {R::Text, R::Text, R::Text}},
        {"select a + 1, a / 2, 1 + 2, 7 / 2, -1.5, count(*), sum(d) as s from t",
         {R::Number, R::Decimal, R::Integer, R::Decimal, R::Decimal, R::Integer, R::Number}},
        {"select a, case when a then 1 end, a > b, (select max(x) from u) from t",
         {R::Unknown, R::Unknown, R::Unknown, R::Unknown}},
        {"select distinct 'a' || b from t union select c from u", {R::Text}},
        {"select *, a + 1 from t", {}},
        {"select t.*, 1 from t", {}},
        {"update t set a = 1", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ixExactArith(c.in).results, c.results) << c.in;
}

// Columns that hold their decimals as floating point are read through
// dec_num where they are computed with, and only there.
TEST(ExactArith, FloatingColumns) {
    IxColumnTypes floating = {{"d", {{SQLDECIMAL, 0x1002}, true}}};
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"select d, d * 3 - 0.3 from t where d > 0 order by d",
         "select d, (dec_sub(dec_mul(dec_num(d), 3), '0.3') COLLATE decimal) AS \"d * 3 - 0.3\" "
         "from t where d > 0 order by d"},
        {"select sum(d), round(t.d, 1), max(d), count(d) from t",
         "select sum(dec_num(d)) AS \"sum(d)\", round(dec_num(t.d), 1) AS \"round(t.d, 1)\", "
         "max(d), count(d) from t"},
        {"update t set d = dec_fit(d / 3, 5, 4098, 'd') where e = d",
         "update t set d = dec_fit((dec_div(dec_num(d), 3) COLLATE decimal), 5, 4098, 'd') where "
         "e = d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ixExactArith(c.in, floating).sql, c.out) << c.in;
}

// DATE, DATETIME and INTERVAL operands of the statement's columns and
// functions: a DATE computes through the exact functions (its text tells
// what it is), a chain with a DATETIME or INTERVAL through dec_time with
// each operand's type word (DATE 7, DATETIME YEAR TO SECOND 920074, INTERVAL
// DAY(3) TO HOUR 345614, -1 where the value tells), and a result of these
// types is neither cast nor collated as a decimal.
TEST(ExactArith, DatesAndTimes) {
    const IxColumnTypes columns = {{"d", {{SQLDATE, 4}, false}},
                                   {"e", {{SQLDATE, 4}, false}},
                                   {"n", {{SQLINT, 4}, false}},
                                   {"dt", {{SQLDTIME, 0x0E0A}, false}},
                                   {"iv", {{SQLINTERVAL, 0x0546}, false}}};
    const std::string today = "date('now','localtime')";
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"select d - 30, e - d, mdy(1, 1, 2024) + n from t",
         "select dec_sub(d, 30) AS \"d - 30\", (dec_sub(e, d) COLLATE decimal) AS \"e - d\", "
         "dec_add(mdy(1, 1, 2024), n) AS \"mdy(1, 1, 2024) + n\" from t"},
        // (DATETIME - 1 has no type: it fails when it runs)
        {"select dt + iv - iv, t.dt - 1 from t",
         "select dec_time(dt, 920074, '+', iv, 345614, '-', iv, 345614) AS \"dt + iv - iv\", "
         "(dec_time(t.dt, 920074, '-', 1, -1) COLLATE decimal) AS \"t.dt - 1\" from t"},
        {"select -dt, -d, -n from t",
         "select (dec_neg(dt, 920074) COLLATE decimal) AS \"-dt\", (dec_neg(d, 7) COLLATE "
         "decimal) AS \"-d\", (dec_neg(n) COLLATE decimal) AS \"-n\" from t"},
        // Compared and ordered as what they are.
        {"select * from t where d > " + today + " - 7 and d - e > 30 order by d + 1, dt - dt",
         "select * from t where d > dec_sub(" + today +
             ", 7) and CAST(dec_sub(d, e) AS TEXT) COLLATE decimal > 30 order by dec_add(d, 1), "
             "dec_time(dt, 920074, '-', dt, 920074)"},
        // A value brought to its column's type is read as the type it has.
        {"update t set dt = extend(dt + iv, 3594, 0), iv = dec_fit(iv * 2, 14, 1350)",
         "update t set dt = extend(dec_time(dt, 920074, '+', iv, 345614), 3594, 3594), iv = "
         "dec_fit(dec_time(iv, 345614, '*', 2, -1), 14, 1350, 476686)"},
        {"select units_add(d + 1, 30, 8, 0) from t",
         "select units_add(dec_add(d, 1), 30, 8, -1) AS \"units_add(d + 1, 30, 8, 0)\" from t"},
        // (also where nothing else is computed)
        {"update t set w = dec_fit(iv, 14, 1640)",
         "update t set w = dec_fit(iv, 14, 1640, 345614)"},
        // A literal the rewrite typed.
        {"select dec_time('1', 1294) * 2 from t",
         "select dec_time(dec_time('1', 1294), 1294, '*', 2, -1) AS \"dec_time('1', 1294) * 2\" "
         "from t"},
        // LIMIT and OFFSET take integers.
        {"select d from t limit 10 / 3 offset ?",
         "select d from t limit dec_fit(dec_div(10, 3), 2, 4) offset dec_fit(?, 2, 4)"},
        {"select d from t limit 2, 3", "select d from t limit 2, 3"},
        {"delete from t where n in (select n from u limit ?)",
         "delete from t where n in (select n from u limit dec_fit(?, 2, 4))"},
        {"select d from (select d from t limit 1.5) limit -1",
         "select d from (select d from t limit dec_fit('1.5', 2, 4)) limit dec_fit(-1, 2, 4)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ixExactArith(c.in, columns).sql, c.out) << c.in;
    // A long chain is cut every 33 operands: each call takes the type of
    // the one before.
    std::string chain = "dt" + repeat(" + iv", 40);
    EXPECT_EQ(ixExactArith("select " + chain + " from t", columns).sql,
              "select dec_time(dec_time(dt, 920074" + repeat(", '+', iv, 345614", 32) +
                  "), 920074" + repeat(", '+', iv, 345614", 8) + ") AS \"" + chain + "\" from t");
}

// The types DESCRIBE takes from the statement for such items.
TEST(ExactArith, DateAndTimeResults) {
    const IxColumnTypes columns = {{"d", {{SQLDATE, 4}, false}},
                                   {"e", {{SQLDATE, 4}, false}},
                                   {"dt", {{SQLDTIME, 0x0E0A}, false}},
                                   {"iv", {{SQLINTERVAL, 0x0546}, false}},
                                   {"hm", {{SQLDTIME, 0x0468}, false}}};
    IxArith a = ixExactArith(
        "select d + 1, d - e, dt - iv, dt - dt, iv * 2, date('now','localtime'), mdy(1, 2, 3), "
        "extend(d, 1034, -1), units(5, 4), units_add(d, 1, 4, -1), d + ?, dt + 1, hm - '10:00' "
        "from t",
        columns);
    using R = IxResult;
    EXPECT_EQ(a.results,
              (std::vector<IxResult>{R::Unknown, R::Integer, R::Unknown, R::Unknown, R::Unknown,
                                     R::Unknown, R::Unknown, R::Unknown, R::Unknown, R::Unknown,
                                     R::Unknown, R::Unknown, R::Unknown}));
    std::vector<std::pair<int, int32_t>> types;
    for (const SqlColType& t : a.types)
        types.push_back({t.type, t.length});
    EXPECT_EQ(types, (std::vector<std::pair<int, int32_t>>{{SQLDATE, 4},
                                                           {-1, 0},
                                                           {SQLDTIME, 0x0E0A},
                                                           {SQLINTERVAL, 0x0E4A},
                                                           {SQLINTERVAL, 0x0746},
                                                           {SQLDATE, 4},
                                                           {SQLDATE, 4},
                                                           {SQLDTIME, 1034},
                                                           {SQLINTERVAL, 0x0944},
                                                           {SQLDATE, 4},
                                                           {-1, 0},
                                                           {-1, 0},
                                                           {SQLINTERVAL, 0x0468}}));
}

// Statements other than SELECT without arithmetic are given back as they
// are, by a quick look before the pass; the texts at the edges of that
// look come out as the pass itself makes them.
TEST(ExactArith, TextsWithoutArithmetic) {
    struct Case {
        const char* in;
        const char* out;
        size_t results;
    } cases[] = {
        {"update t set a = .5, b = 1., c = 2.e1 where k = 1",
         "update t set a = '.5', b = '1.', c = '2.e1' where k = 1", 0},
        {"update t set a = 1 where x = 1234567890123456789",
         "update t set a = 1 where x = CAST('1234567890123456789' AS TEXT) COLLATE decimal", 0},
        {"update t set a = 1 where x = 123456789012345678",
         "update t set a = 1 where x = 123456789012345678", 0},
        // Quotes doubled inside a string end no string.
        {"update t set a = 'it''s', d = d*2",
         "update t set a = 'it''s', d = (dec_mul(d, 2) COLLATE decimal)", 0},
        {"insert into t values ('a+b', '1.5', 'x' || 'y', 'it''s 2*3')",
         "insert into t values ('a+b', '1.5', 'x' || 'y', 'it''s 2*3')", 0},
        {"delete from t where c = 'abc and d * 2 > 1", "delete from t where c = 'abc and d * 2 > 1",
         0},
        {"delete from t where x-1 = 0",
         "delete from t where CAST(dec_sub(x, 1) AS TEXT) COLLATE decimal = 0", 0},
        // Signs in names, digits in names and numbers.
        {"delete from t where t1.a = \"a-b\" or `c*d` = [e/f]",
         "delete from t where t1.a = \"a-b\" or `c*d` = [e/f]", 0},
        {"delete from t where c = 'x' and e2 = 3 and f = 0x1E",
         "delete from t where c = 'x' and e2 = 3 and f = 0x1E", 0},
        {"update t set d = ?, e = 'a-b' where k = 12", "update t set d = ?, e = 'a-b' where k = 12",
         0},
        {"insert into t values (-1, ~2)", "insert into t values (-1, ~2)", 0},
        {"update t set a = 12ae where k = 1", "update t set a = '12ae' where k = 1", 0},
        {"update t set a = t2.5 where k = 1", "update t set a = t2'.5' where k = 1", 0},
        {"delete from t where a in (select b from u where c = 1.5)",
         "delete from t where a in (select b from u where c = CAST('1.5' AS TEXT) COLLATE "
         "decimal)",
         0},
        {"delete from t where case when a = 1 then 1 else 0 end = 1",
         "delete from t where case when a = 1 then 1 else 0 end = 1", 0},
        // A SELECT's list is described.
        {"select a from t", "select a from t", 1},
        {"  SELECT a || b from t", "  SELECT a || b from t", 1},
    };
    for (const Case& c : cases) {
        IxArith a = ixExactArith(c.in);
        EXPECT_EQ(a.sql, c.out) << c.in;
        EXPECT_EQ(a.results.size(), c.results) << c.in;
        EXPECT_FALSE(a.tooDeep) << c.in;
    }
    // Zero bytes inside a text (the runner refuses such statements, the
    // pass must still end on them) hide no sign after them.
    using namespace std::string_literals;
    EXPECT_EQ(ixExactArith("\0\0delete from t where x-1 = 0"s).sql,
              "\0\0delete from t where CAST(dec_sub(x, 1) AS TEXT) COLLATE decimal = 0"s);
    EXPECT_EQ(ixExactArith("delete\0 from t\0where k = 1"s).sql, "delete\0 from t\0where k = 1"s);
    // Nesting beyond the pass's depth is seen without arithmetic too.
    for (const std::string& deep :
         {repeat("(", IX_ARITH_DEPTH + 1) + "1" + repeat(")", IX_ARITH_DEPTH + 1),
          repeat("case when 1 then ", IX_ARITH_DEPTH + 1) + "1"}) {
        EXPECT_TRUE(ixExactArith("delete from t where a = " + deep).tooDeep) << deep.substr(0, 40);
    }
    std::string fits = repeat("(", IX_ARITH_DEPTH) + "1" + repeat(")", IX_ARITH_DEPTH);
    EXPECT_FALSE(ixExactArith("delete from t where a = " + fits).tooDeep);
}

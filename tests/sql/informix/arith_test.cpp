// The arithmetic of statement texts carried into the exact functions.
#include <gtest/gtest.h>

#include <string>

#include "sql/informix/ixexact.h"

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
        // Precedence, parentheses, calls and unary minus.
        {"select a + b * c - d / e from t",
         "select (dec_sub(dec_add(a, dec_mul(b, c)), dec_div(d, e)) COLLATE decimal) AS "
         "\"a + b * c - d / e\" from t"},
        {"select sum((a + 1) * t.b) from t",
         "select sum((dec_mul(((dec_add(a, 1) COLLATE decimal)), t.b) COLLATE decimal)) AS "
         "\"sum((a + 1) * t.b)\" from t"},
        {"select -d, - 2, -1.5 from t",
         "select (dec_neg(d) COLLATE decimal) AS \"-d\", -2 AS \"- 2\", '-1.5' AS \"-1.5\" from t"},
        {"select a * -b from t",
         "select (dec_mul(a, dec_neg(b)) COLLATE decimal) AS \"a * -b\" from t"},
        // Literals SQLite would read as doubles become texts; compared, as decimals.
        {"select * from t where d > 12345678901234567890.11",
         "select * from t where d > CAST('12345678901234567890.11' AS TEXT) COLLATE decimal"},
        {"select * from t where d * 2 <= e and f = 1e3",
         "select * from t where CAST(dec_mul(d, 2) AS TEXT) COLLATE decimal <= e and f = "
         "CAST('1e3' AS TEXT) COLLATE decimal"},
        {"select * from t where d between -0.5 and 0.5",
         "select * from t where d between CAST('-0.5' AS TEXT) COLLATE decimal and '0.5'"},
        {"select * from t where d in (1.5, 2)", "select * from t where d in ('1.5', 2)"},
        {"select * from t order by d - 1 desc",
         "select * from t order by (dec_sub(d, 1) COLLATE decimal) desc"},
        {"select * from t where x = 12345678901234567890123",
         "select * from t where x = CAST('12345678901234567890123' AS TEXT) COLLATE decimal"},
        // Left as written: integer literals alone, a tighter operator, %,
        // names, strings and parameters.
        {"select 1 + 2, i from t limit 10", "select 1 + 2, i from t limit 10"},
        {"select a || b + 1 from t", "select a || b + 1 from t"},
        {"select d % 2 from t", "select d % 2 from t"},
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
        EXPECT_EQ(ixExactArith(c.in), c.out) << c.in;
}

// Texts at the edges of what the pass rewrites: a quick look decides most
// texts have nothing to rewrite, and must not miss one that has.
TEST(ExactArith, EdgesOfTheQuickLook) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"select .5, 1., 2.e1 from t",
         "select '.5' AS \".5\", '1.' AS \"1.\", '2.e1' AS \"2.e1\" from t"},
        {"select * from t where x = 1234567890123456789",
         "select * from t where x = CAST('1234567890123456789' AS TEXT) COLLATE decimal"},
        {"select * from t where x = 123456789012345678",
         "select * from t where x = 123456789012345678"},
        // Quotes doubled inside a string end no string.
        {"select 'it''s', d*2 from t",
         "select 'it''s', (dec_mul(d, 2) COLLATE decimal) AS \"d*2\" from t"},
        {"select 'a+b', '1.5', 'x' || 'y' from t where c = 'it''s 2*3'",
         "select 'a+b', '1.5', 'x' || 'y' from t where c = 'it''s 2*3'"},
        {"select 'abc from t where d * 2 > 1", "select 'abc from t where d * 2 > 1"},
        {"select x-1 from t", "select (dec_sub(x, 1) COLLATE decimal) AS \"x-1\" from t"},
        // Signs in names, digits in names.
        {"select t1.a, \"a-b\", `c*d`, [e/f] from t1",
         "select t1.a, \"a-b\", `c*d`, [e/f] from t1"},
        {"select a, b from t where c = 'x' and e2 = 3",
         "select a, b from t where c = 'x' and e2 = 3"},
        {"update t set d = ?, e = 'a-b' where k = 12",
         "update t set d = ?, e = 'a-b' where k = 12"},
        {"select -1 from t", "select -1 from t"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ixExactArith(c.in), c.out) << c.in;
}

// The arithmetic of a statement text carried into the exact functions
// (ixexact.h). The text is SQLite's already: single-quoted strings,
// double-quoted names, comments gone.
//
//   a + b + c, a - b - c                dec_add(a, b, c), dec_sub(a, b, c)
//   a * b, a / b, a % b                 dec_mul(a, b), dec_div(a, b), dec_mod(a, b)
//   a + b - c, a * b / c                dec_calc(a, '+', b, '-', c), dec_calc(a, '*', b, '/', c)
//   -a                                  dec_neg(a)
//   1.5, 1e3, 12345678901234567890      '1.5' ... (a text, kept exact)
//   - 1.5                               '-1.5'
//
// A chain of one precedence level becomes one call whatever its length
// (a call takes at most 100 arguments; a longer chain is cut into calls
// that take the one before as their first operand), and parentheses
// around an operand go, so that a statement nests no deeper than it was
// written. + - * of integer literals alone stay SQLite's own; / and % never
// do (an integer quotient is a decimal, a zero divisor an error).
//
// A result next to a comparison is CAST(... AS TEXT) COLLATE decimal, so
// that the other side is compared with it as a decimal; elsewhere it
// carries the collation decimal, for ORDER BY, GROUP BY, MIN and MAX.
//
// DATE, DATETIME and INTERVAL operands (ixdatearith.h) are typed by what
// the statement tells: a column of the statement's tables, TODAY, a
// function that gives one (MDY, EXTEND, UNITS ...), a DATETIME or
// INTERVAL literal or CURRENT written next to an operator (the rewrite
// gives them as dec_time(text, type word)), or an expression of these. A
// chain with a DATETIME or INTERVAL operand becomes dec_time, each
// operand followed by its type word (-1 where the value tells):
//
//   dt + i - 1.5                        dec_time(dt, w1, '+', i, w2, '-', '1.5', -1)
//   -dt                                 dec_neg(dt, w1)
//
// A DATE needs no word (its stored text tells), and a result of one of
// these types is neither cast nor given the collation decimal: its text
// orders as its value does. An expression after LIMIT or OFFSET (but an
// integer literal) is dec_fit(expression, INTEGER): SQLite takes an
// integer there, and a quotient is a decimal.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "sql/sqltypes.h"

// What an item of the outer select list gives, as far as its text tells:
// the describe step takes the first row's value for what the text leaves
// open.
enum class IxResult {
    Unknown,  // a column, a parameter, CASE, a comparison ...: the first row tells
    Text,     // a string, ||, a text function (substr, upper ...)
    Integer,  // an integer literal, integer literals combined by + - *, count(), length()
    Number,   // + - * % and the numeric functions: integer, REAL or decimal by
              // the first row, a decimal without one
    Decimal,  // a quotient, an exact literal
};

// The outcome of the pass.
struct IxArith {
    std::string sql;
    bool tooDeep = false;  // nested deeper than IX_ARITH_DEPTH: nothing rewritten
    // Per item of the outer select list of a SELECT, in order; empty when
    // the list holds * or the statement is not a SELECT.
    std::vector<IxResult> results;
    // The same items' types where the statement fixes one that the result
    // does not say: a DATE, DATETIME or INTERVAL (with its qualifier);
    // type -1 elsewhere.
    std::vector<SqlColType> types;
};

// The nesting (parentheses, CASE, signs) the pass follows. SQLite's own
// parser takes less.
constexpr int IX_ARITH_DEPTH = 200;

// The columns of the statement's tables by name (lower case): the type of
// each (type -1 when the tables disagree or it is not one of ours), and
// whether SQLite holds its DECIMAL and MONEY values as floating point (a
// column declared without TEXT): as an operand of arithmetic or of sum,
// avg, total, round, trunc, abs and mod such a column is read through
// dec_num, the decimal of the 15 digits SQLite keeps.
struct IxColumnInfo {
    SqlColType type{-1, 0};
    bool floating = false;
};
using IxColumnTypes = std::unordered_map<std::string, IxColumnInfo>;

IxArith ixExactArith(const std::string& sql, const IxColumnTypes& columns = {});
// False when the pass has nothing to do with a text and no floating
// columns (it gives the text back as it is): not a SELECT (whose select
// list it describes), no sign of an operator, no number literal that may
// be inexact (a point, an e, more than 18 characters), none of the words
// it looks at (LIMIT, OFFSET, the conversion calls), fewer parentheses and
// CASEs than the depth it follows.
bool ixMayCompute(const std::string& sql);

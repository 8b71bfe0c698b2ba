// Exact DECIMAL and MONEY inside SQL. The stored texts of decimal columns
// are added, multiplied, summed and averaged with the run-time's own
// decimal (32 digits) instead of SQLite's binary floating point:
//
//   dec_add(a, b, ...), dec_sub(a, b, ...), dec_mul(a, b, ...),
//   dec_div(a, b, ...), dec_mod(a, b, ...)
//   dec_calc(a, '+', b, '*', c, ...)
//       the operator (dec_calc: each operator between two operands) from
//       left to right over the operands; two integers:
//       SQLite's own integer arithmetic (a decimal when it overflows), but
//       an integer quotient is a decimal unless it divides evenly; a REAL
//       operand: floating point; otherwise the exact decimal, written as
//       its stored text. A zero divisor fails the statement with -1202.
//       dec_mod is the remainder of the integer parts, with the sign of
//       the dividend. A DATE, DATETIME or INTERVAL operand computes as
//       the 4GL operators do (ixdatearith.h); dec_mod takes a DATE as its
//       day number.
//   dec_time(a, ta, '+', b, tb, ...)
//       dec_calc over operands of the types their type words ta, tb ...
//       name (a DATETIME or INTERVAL column's; -1: as the value tells);
//       dec_time(v, t) is v as a value of that type
//   dec_neg(a [, t])
//       a DATE, DATETIME or INTERVAL has no negative: -5010
//   dec_num(v)
//       a REAL v as the decimal of its 15 significant digits (what SQLite
//       keeps of a decimal stored into a column without TEXT); other
//       values as they are
//   dec_fit(v, type, length [, column])
//       v as a column of that SQL type and length word stores it: rounded
//       to the column's scale; a value that does not convert or does not
//       fit (an infinite REAL too) fails the statement with the conversion
//       error. With a column name: the column holds its values as floating
//       point, and a value with more digits than SQLite keeps fails with
//       IX_ERR_FLOATING_COLUMN. An INTERVAL column's value is brought to
//       the column's qualifier; a type word in place of the column name
//       names the qualifier the value is read in (else the column's).
//   sum(x), avg(x), total(x)
//       SQLite's own aggregates, exact over decimal texts
//   round(x [, n]), trunc(x [, n]), abs(x), mod(x, y)
//       SQLite's own functions, exact over decimal texts; round and trunc
//       take a negative n (tens, hundreds ...); mod is dec_mod
//
// The dialect carries arithmetic and long or fractional number literals
// into these (ixarith.h). They stand in one table (ixfunctions.h), which
// the registration and the dialect both read.
#pragma once

#include <sqlite3.h>

#include <string>

// The error of a value that a function refused, from SQLite's error text
// of the statement: the conversion error (with its detail, when it has
// one), or 0 for another text.
int ixExactErrorCode(const char* message, std::string* detail = nullptr);

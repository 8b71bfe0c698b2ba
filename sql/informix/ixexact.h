// Exact DECIMAL and MONEY inside SQL. The stored texts of decimal columns
// are added, multiplied, summed and averaged with the run-time's own
// decimal (32 digits) instead of SQLite's binary floating point:
//
//   dec_add(a, b), dec_sub(a, b), dec_mul(a, b), dec_div(a, b), dec_neg(a)
//       two integers: SQLite's own integer arithmetic (a decimal when it
//       overflows); a REAL operand: floating point; otherwise the exact
//       decimal, written as its stored text
//   dec_fit(v, type, length)
//       v as a column of that SQL type and length word stores it: rounded
//       to the column's scale; a value that does not convert or does not
//       fit fails the statement with the conversion error
//   sum(x), avg(x), total(x)
//       SQLite's own aggregates, exact over decimal texts
//
// The dialect carries arithmetic and long or fractional number literals
// into these (ixExactArith).
#pragma once

#include <sqlite3.h>

#include <string>

// Registers the functions and aggregates on a connection.
int ixExactRegister(sqlite3* db);

// The error of a value that a function refused, from SQLite's error text
// of the statement: the conversion error, or 0 for another text.
int ixExactErrorCode(const char* message);
// A function's refusal of a value: the statement fails with code.
void ixValueError(sqlite3_context* ctx, int code);

// Carries the arithmetic of a SQLite statement text into the exact
// functions: + - * / and unary minus on operands that are not all integer
// literals become dec_* calls, results compared or sorted as decimals;
// number literals with a fraction, an exponent or more than 18 digits
// become texts, compared as decimals.
std::string ixExactArith(const std::string& sql);

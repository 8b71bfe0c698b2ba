// The values the exact functions (ixexact.h) take and give: an SQLite
// value read as a number, and a result or a refusal handed back.
#pragma once

#include <sqlite3.h>

#include <string>

#include "values/decimal.h"

// An operand as the arithmetic sees it: a text that is a number is a
// decimal; another text or a blob goes the way SQLite takes it (its
// numeric prefix, as floating point).
struct IxOperand {
    enum Kind { Null, Int, Real, Dec, Other } kind = Null;
    sqlite3_int64 i = 0;
    double r = 0;
    decimal d{};
};

IxOperand ixOperand(sqlite3_value* v);
double ixOperandDouble(const IxOperand& o);
// An Int or Dec operand as a decimal.
decimal ixOperandDecimal(const IxOperand& o);
// A decimal as an operand (NULL for a NULL decimal).
IxOperand ixDecimalOperand(const decimal& d);
void ixInt64Decimal(sqlite3_int64 x, decimal* out);

// The result of a function: the operand (a decimal as its stored text).
void ixResultOperand(sqlite3_context* ctx, const IxOperand& o);
void ixResultDecimal(sqlite3_context* ctx, const decimal& d);
// Fails the statement with an error number (and a detail for its text),
// read back by ixExactErrorCode.
void ixResultError(sqlite3_context* ctx, int code, const std::string& detail = std::string());

// The aggregates sum, total and avg (ixsum.cpp).
void ixSumStep(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void ixSumFinal(sqlite3_context* ctx);
void ixTotalFinal(sqlite3_context* ctx);
void ixAvgFinal(sqlite3_context* ctx);

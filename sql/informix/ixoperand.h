// The values the exact functions (ixexact.h) take and give: an SQLite
// value read as a number, and a result or a refusal handed back.
#pragma once

#include <sqlite3.h>

#include <string>

#include "values/decimal.h"

// An operand as the arithmetic sees it: a text that is a number is a
// decimal, a text in the stored form of a DATE ("2024-03-07") a DATE, and
// a DATETIME text that begins with its year ("2024-03-07 10:30") a
// DATETIME of the units it shows; another text or a blob goes the way
// SQLite takes it (its numeric prefix, as floating point).
struct IxOperand {
    enum Kind { Null, Int, Real, Dec, Date, Time, Span, Other } kind = Null;
    sqlite3_int64 i = 0;  // Int; Date: the day number
    double r = 0;         // Real; Date, Time, Span and Other: the numeric prefix
    decimal d{};          // Dec; Time (DATETIME) and Span (INTERVAL): the fields
    uint16_t qual = 0;    // Time and Span: the qualifier
    // Other: the text, while the function that read it runs.
    const char* text = nullptr;
    int bytes = 0;
};

// A DATE, DATETIME or INTERVAL operand.
inline bool ixTemporal(const IxOperand& o) {
    return o.kind == IxOperand::Date || o.kind == IxOperand::Time || o.kind == IxOperand::Span;
}

IxOperand ixOperand(sqlite3_value* v);
double ixOperandDouble(const IxOperand& o);
// An Int or Dec operand as a decimal.
decimal ixOperandDecimal(const IxOperand& o);
// A decimal as an operand (NULL for a NULL decimal).
IxOperand ixDecimalOperand(const decimal& d);
void ixInt64Decimal(sqlite3_int64 x, decimal* out);

// The result of a function: the operand (a decimal, a DATE, DATETIME or
// INTERVAL as its stored text).
void ixResultOperand(sqlite3_context* ctx, const IxOperand& o);
void ixResultDecimal(sqlite3_context* ctx, const decimal& d);
// The stored text of a DATE, DATETIME or INTERVAL operand.
std::string ixTemporalText(const IxOperand& o);
// Fails the statement with an error number (and a detail for its text),
// read back by ixExactErrorCode.
void ixResultError(sqlite3_context* ctx, int code, const std::string& detail = std::string());

// The aggregates sum, total and avg (ixsum.cpp).
void ixSumStep(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void ixSumFinal(sqlite3_context* ctx);
void ixTotalFinal(sqlite3_context* ctx);
void ixAvgFinal(sqlite3_context* ctx);

// DATE, DATETIME and INTERVAL arithmetic inside SQL, as the operators of
// 4GL expressions compute it (the same routines, operators/optime.h):
// DATE + or - a number is a DATE (of the number's integer part), DATE -
// DATE an INTEGER count of days, DATETIME + or - INTERVAL a DATETIME,
// DATETIME - DATETIME an INTERVAL, INTERVAL times or divided by a number
// an INTERVAL. A pair the operators cannot combine (DATETIME + 1) or have
// no value for (DATETIME + DATETIME) fails the statement with -1260, a
// DATETIME result that is no date with the calendar's error (-1267), and
// nothing is computed from the leading number of a date's text.
//
// The exact functions (ixexact.h) take a DATE in its stored form, or a
// DATETIME text that begins with its year, as such wherever they meet
// one; a DATETIME of another qualifier and every INTERVAL need their type
// from the statement, which the arithmetic pass (ixarith.h) passes as a
// type word after each operand of dec_time.
#pragma once

#include <sqlite3.h>

#include <string>

#include "sql/informix/ixoperand.h"
#include "sql/sqltypes.h"

// The type word of a DATE, DATETIME or INTERVAL type (its code and
// qualifier as one integer), -1 for every other type; and back.
int ixTimeWord(const SqlColType& t);
SqlColType ixWordType(int word);
bool ixTimeType(const SqlColType& t);

// An SQLite value as an operand of the type that the type word names (-1:
// as the value tells): 0, or the error of a text that is no value of the
// type.
int ixTypedOperand(sqlite3_value* v, int word, IxOperand& out);

// a op b ('+', '-', '*', '/') where either is a DATE, DATETIME or
// INTERVAL: 0 with the result, or the error (detail: the types, for its
// text).
int ixTimeCombine(char op, const IxOperand& a, const IxOperand& b, IxOperand& r,
                  std::string& detail);

// A value stored into a DATE, DATETIME or INTERVAL column (type to), as a
// 4GL assignment brings it to the column's type: v read as the type the
// word names (-1: a text as a text, a number as a number). 0 with the
// value (Null for NULL), or the conversion error.
int ixAssignTime(sqlite3_value* v, int word, const SqlColType& to, IxOperand& out);

// The type of an operand as the run-time names it ("DATETIME YEAR TO
// SECOND"), for the text of an error.
std::string ixOperandTypeName(const IxOperand& o);

// The type of a op b from the operands' types (type -1: not known) where
// either is a DATE, DATETIME or INTERVAL: what the operator gives; type -1
// when the operands' types do not tell, or the operator has no value for
// them.
SqlColType ixTimeResultType(char op, const SqlColType& a, const SqlColType& b);

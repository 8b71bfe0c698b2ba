// The values of the SQLite adapter: how each host-variable type is stored
// in the database and read back.
// (ixbind.cpp binds host variables, ixfetchvalue.cpp fetches into them,
// ixliteral.cpp gives a statement's literals their stored form and
// ixcollate.cpp registers the collation and functions on a connection.)
//
// Storage forms (every NULL is SQL NULL):
//   CHAR            text without its trailing blanks (blank-padded on fetch)
//   VARCHAR, TEXT   text as it stands; BYTE a blob
//   SMALLINT, INTEGER, SERIAL   integer; SMALLFLOAT, FLOAT real
//   DECIMAL, MONEY  exact text of every digit ("-1234.5", no exponent),
//                   compared numerically by the collation "decimal"
//   DATE            ISO text "YYYY-MM-DD"
//   DATETIME        the value's text in its own qualifier
//                   ("2024-03-07 10:30:15")
//   INTERVAL        the value's text in its own qualifier, fixed width
//                   ("   5 03")
#pragma once

#include <sqlite3.h>

#include <string>

#include "sql/informix/esql.h"
#include "values/decimal.h"
#include "values/field.h"

// A described result column: its SQL type and length word, type -1 when the
// column has no declared type (an expression).
struct IxColumn {
    int type = -1;
    int32_t length = 0;
    std::string name;
};

// The run-time type a column's values take; TY_List for BYTE, TEXT and
// unknown columns (values go in as they are).
FieldType ixColumnFieldType(const SqlColType& c);

// The stored text of a decimal: every digit, no exponent, no trailing zeros
// after the point, "0" for zero.
std::string ixDecimalText(const decimal& d);
// The ISO text of a day number, and back (false for another text).
std::string ixDateText(int32_t day);
bool ixDateParse(const char* text, int len, int32_t* day);

// Binds host variable v as parameter i (from 1). A serial parameter binds
// NULL for 0 (a new serial value). SQLITE_OK or an SQLite error code.
int ixBind(sqlite3_stmt* st, int i, const sqlvar_struct& v, bool serial);
// The same for a value stored into a column of type column (type -1: not
// known): the value is first converted to the column's type, as a 4GL
// assignment does (a DATE into a CHAR column is its text, a DECIMAL is
// rounded to the column's scale, a text parsed into a DATE ...). SQLITE_OK,
// an SQLite error code, or a negative conversion error.
int ixBindColumn(sqlite3_stmt* st, int i, const sqlvar_struct& v, bool serial,
                 const SqlColType& column);
// The stored form of a literal of a statement (a quoted string or a number
// as written) for a column of a type: 0 with out set (a quoted SQL
// literal), 1 to leave it as written, or a negative conversion error.
int ixLiteral(const std::string& literal, bool quoted, const SqlColType& column, std::string& out);
// Stores a column value into host variable v: 0 or a negative conversion
// code; *cut becomes true when a text was cut to the variable's size.
int ixFetch(sqlite3_value* value, const IxColumn& col, sqlvar_struct& v, bool* cut);
// The length of the text of a value without trailing blanks.
int ixClippedLength(const char* text, int len);

// The collation "decimal" (numeric order of number texts), the function
// match() behind MATCHES, the exact arithmetic (ixexact.h) and the date
// functions (ixdates.h), on a connection.
int ixRegister(sqlite3* db);
// The numeric comparison of two number texts behind the collation.
int ixDecimalCompare(const char* a, int na, const char* b, int nb);

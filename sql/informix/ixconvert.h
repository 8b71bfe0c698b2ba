// What binding (ixbind.cpp), fetching (ixfetchvalue.cpp) and the literals
// of statements (ixliteral.cpp) share: the run-time type of a host
// variable and what a column's type holds. A value converted for a column
// goes in only when it fits that column, as a 4GL assignment to it would.
#pragma once

#include "sql/informix/esql.h"
#include "sql/sqltypes.h"
#include "values/datetime.h"
#include "values/field.h"

// The run-time type of a host variable, for the conversions of the value
// layer. A DECIMAL or MONEY variable keeps all 32 digits.
FieldType ixHostType(const sqlvar_struct& v);
// The most bytes a character column holds, -1 for another column; *clip
// is set for a CHAR column, which stores its text without trailing blanks.
int ixCharColumnRoom(const SqlColType& c, bool* clip);
// The text of a DATETIME (datetime true) or INTERVAL value in its own
// qualifier, into buf of size bytes: its length, 0 or less for none.
int ixTimeText(const Datetime& dt, bool datetime, char* buf, int size);
// A decimal value assigned to a DECIMAL or MONEY column's type: rounded
// to its scale already; -1226 when its integer digits do not fit.
int ixFitColumn(Field& value);

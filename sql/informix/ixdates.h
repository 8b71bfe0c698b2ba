// The server's date and time functions inside SQL, computed with the
// run-time's own DATE, DATETIME and INTERVAL routines on the stored texts
// (ixvalues.h) of the values:
//
//   mdy(month, day, year)           the DATE; an impossible date fails the
//                                   statement (-1205, -1206)
//   day(d), month(d), year(d), weekday(d)
//                                   of a DATE, a DATETIME or a date text
//                                   (0 Sunday to 6); -1218 for another text
//   user()                          the login name (USERNAME, LOGNAME, else
//                                   the name of the process's user)
//   extend(v, to, from)             EXTEND: v as a DATETIME of the qualifier
//                                   word to
//   units(n, q)                     n UNITS q: an INTERVAL of qualifier q
//   units_add(v, n, q, from), units_sub(v, n, q, from)
//                                   v plus or minus n UNITS q, in v's own
//                                   qualifier (a DATE's is YEAR TO DAY);
//                                   an impossible date fails the statement
//                                   (-1267)
//
// from is the qualifier word of v's column, IX_FROM_DATE for a DATE, or
// IX_FROM_TEXT to read it from the text (a year of four digits first;
// else the first separator tells: "-" MONTH, " " DAY, ":" HOUR, "." SECOND).
// A NULL argument gives NULL.
#pragma once

#include <cstdint>

// What TODAY becomes inside a statement: the local date in the stored
// form of a DATE.
constexpr const char* IX_TODAY_SQL = "date('now','localtime')";

constexpr int IX_FROM_TEXT = 0;
constexpr int IX_FROM_DATE = -1;

// The qualifier word of a DATETIME text as its stored form writes it:
// the first unit from the first field (four digits YEAR, else the
// separator after it), the last from the fields that follow; 0 when the
// text is not one.
int32_t ixTextQualifier(const char* text, int len);

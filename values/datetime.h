// DATETIME and INTERVAL values: a 16-bit qualifier followed by a decimal
// that holds every field of the value as one number whose units place is
// SECOND.  Text input and output, conversion between qualifiers (EXTEND),
// CURRENT, UNITS, arithmetic and comparison.
//
// Qualifier word: bits 8-15 the total digit count, bits 4-7 the first
// unit, bits 0-3 the last unit (unit codes DtUnit of values/field.h; a
// first unit of 12 or more counts as 11).  The leading precision (digits
// of the first field) is the digit count + first - last.
//
// Every routine works on caller storage or on one static result; a result
// may be one of the operands.  Failures make the result NULL and return a
// negative message number; NULL operands give NULL results and 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "values/decimal.h"
#include "values/field.h"

struct Datetime {
    uint16_t qual;
    decimal dec;
};

struct Interval {
    uint16_t qual;
    decimal dec;
};

static_assert(sizeof(Datetime) == DATETIME_SIZE);
static_assert(sizeof(Interval) == DATETIME_SIZE);
static_assert(offsetof(Datetime, dec) == DATETIME_DEC_OFFSET);
static_assert(offsetof(Interval, dec) == DATETIME_DEC_OFFSET);

// Status codes (message numbers).
constexpr int DT_ERR_SEPARATOR = -1262;  // wrong separator or character in a text
constexpr int DT_ERR_RANGE = -1263;      // a field out of range or beyond its precision
constexpr int DT_ERR_EXTRA = -1264;      // characters after the value
constexpr int DT_ERR_BAD_DATE = -1267;   // arithmetic gave an impossible date

// CURRENT without a qualifier: YEAR TO FRACTION(3).
constexpr int32_t QUAL_DT_CURRENT = 0x110D;

inline int datetimeIsNull(const Datetime* v) { return decIsNull(&v->dec); }
inline int intervalIsNull(const Interval* v) { return decIsNull(&v->dec); }

// -- text --------------------------------------------------------------------
// Parses at most 29 characters of text into out's qualifier (set by the
// caller).  A blank text gives NULL.  0, DT_ERR_SEPARATOR, DT_ERR_RANGE or
// DT_ERR_EXTRA.
[[nodiscard]] int datetimeCvAsc(const char* text, unsigned length, Datetime* out);
[[nodiscard]] int intervalCvAsc(const char* text, unsigned length, Interval* out);

// Writes the value as text: DATETIME "1999-03-07 10:30:15.123"; INTERVAL
// with a sign place before its first field ("   5 03").  Returns the text
// length (a NUL follows when there is room), or 0 with nothing written when
// the text is longer than width.  NULL gives an empty text.
int datetimeToChar(char* buffer, int width, const Datetime* value);
int intervalToChar(char* buffer, int width, const Interval* value);

// -- conversions ---------------------------------------------------------------
// A DATE into out's qualifier, time fields 0.
int datetimeCvDate(int32_t day, Datetime* out);
// The DATE of a value's year, month and day (missing leading fields from
// today); NULL for a NULL value or an impossible date.  Returns 0.
[[nodiscard]] int datetimeToDate(int32_t& day, const Datetime* value);
// EXTEND: from's value in to's qualifier; leading fields missing in from
// come from the current date, missing trailing fields get their lowest
// values, extra fields are dropped.
int datetimeAssign(Datetime* to, const Datetime* from);
// CURRENT in a qualifier (0: QUAL_DT_CURRENT); one clock reading, local
// time.  The static result is overwritten by the next call.
Datetime* datetimeCurrent(int qualifier);

// A DATE's year and month (1-12) as an INTERVAL of out's qualifier.
int intervalCvDate(int32_t day, Interval* out);
// A DATETIME's fields as an INTERVAL of out's qualifier: a day number and
// the time when that qualifier ends at DAY or later, else year and month.
int datetimeToInterval(Interval* out, const Datetime* value);
// Between INTERVAL qualifiers.
int intervalAssign(Interval* to, const Interval* from);
// UNITS: the integer part of a number as the first field of an INTERVAL of
// the qualifier (a FRACTION first unit: the number as seconds of SECOND(8)
// TO FRACTION(n)).  The static result is overwritten by the next call; the
// status (0 or DT_ERR_RANGE when the number does not fit) goes to *status.
Interval* intervalUnits(const decimal* number, int qualifier, int* status = nullptr);

// -- comparison ------------------------------------------------------------------
// Below 0, 0 or above 0; either NULL compares equal.
int tmCmp0(const Datetime* a, const Datetime* b);
int intervalCmp(const Interval* a, const Interval* b);

// -- arithmetic ------------------------------------------------------------------
// op 0 plus, 1 minus; any other op gives NULL.  The result has the
// DATETIME's qualifier; DT_ERR_BAD_DATE when a YEAR/MONTH step lands on a
// day that does not exist, DT_ERR_RANGE when the year leaves 0-9999.
int datetimeAddInterval(int op, Datetime* out, const Datetime* dt, const Interval* iv);
// op 1 only (a - b): an INTERVAL whose qualifier follows a's: a last unit
// YEAR or MONTH gives YEAR(4) or MONTH(2) to it; DAY or later gives DAY(8)
// (from YEAR), DAY(4) (from MONTH), else the first unit with precision 2.
int datetimeSubDatetime(int op, const Datetime* a, const Datetime* b, Interval* out);
// op 0 plus, 1 minus; the result has a's qualifier.
int intervalAddInterval(int op, const Interval* a, const Interval* b, Interval* out);
// The product's leading precision is at least 5; the quotient keeps the
// operand's qualifier.  Division by 0 gives DEC_ERR_DIVZERO.
int intervalMulNumber(const Interval* iv, double x, Interval* out);
int intervalDivNumber(const Interval* iv, double x, Interval* out);

// DATE values: a signed 32-bit day number, day 1 being 1 January 1900 in
// the proleptic Gregorian calendar, 0x80000000 being NULL.  Calendar
// conversions, the DATE text format taken from DBDATE, the two-digit year
// rule of DBCENTURY, and parsing and formatting of date texts.
#pragma once

#include <cstdint>
#include <ctime>

#include "values/field.h"  // NULL_DATE

// Status codes (message numbers).
constexpr int DATE_ERR_MONTH = -1205;     // a month not 1-12
constexpr int DATE_ERR_DAY = -1206;       // a day the month does not have
constexpr int DATE_ERR_NOT_DATE = -1218;  // a text that is no date, a day beyond DATE

// Three-letter names, three characters each: "Sun" ... "Sat", "Jan" ... "Dec".
extern const char dateDayNames[];
extern const char dateMonthNames[];

// The current DATE text format: "dd", "mm", "yy"/"yyyy" and separators,
// at most 15 characters.  Starts as "dd.mm.yy"; the runner replaces it at
// start from DBDATE through setDbdate.
extern const char* dateFormat;

// The two-digit year rule: 0 R (default), 1 P, 2 F, 3 C.
extern int dateCentury;

// Sets dateCentury from a DBCENTURY text (null, empty or another first
// letter: unchanged), then dateFormat from a DBDATE text (null or empty
// means "MDY4/"; a malformed one gives "mm/dd/yyyy").  The runner calls
// this once at start with the values of its database environment.
void setDbdate(const char* dbdate, const char* dbcentury);

// Broken-down date in the platform's tm layout: tm_mday 1-31, tm_mon 0-11,
// tm_year the year less `base` (1900, or 0 for the full year), tm_wday
// 0 (Sunday) to 6, tm_yday 0-365.  The result lives in one static record
// that the next call overwrites.  A NULL day gives tm_mday 1, all else 0.
struct tm* day2tm(int32_t day, int base);

// Broken-down date (year + base, tm_mon, tm_mday) to a day number.
// Returns 0, -1205 (month not 0-11), -1206 (day not in the month) or
// -1218 (the day number is beyond the range of a DATE); on error *out is
// NULL.
int tm2day(int32_t* out, const struct tm* t, int base);

// 1 when tm_mon and tm_mday name a day of the year tm_year + 1900.
int tmOk(const struct tm* t);

// MDY(month 1-12, day, full year): an impossible date gives NULL.  Always 0.
int mdyToDate(int32_t* out, int month, int day, int year);

// Today in local time; the local time as "hh:mm:ss" in a static buffer.
int32_t dateSysDate();
const char* dateSysTime();

// The current wall-clock reading that every date and time function uses.
// A test may install its own clock (null restores the system clock).
using DateClock = void (*)(struct timespec*);
void dateSetClock(DateClock clock);
void dateNow(struct timespec* now);

// Parts of a day number; -32768 for a NULL day.
int dateYear(int32_t day);
int dateMonth(int32_t day);    // 1-12
int dateDay(int32_t day);      // 1-31
int dateWeekday(int32_t day);  // 0 Sunday to 6
int dateIsLeepYear(int32_t day);

// Formats a day by dateFormat, or by `format` of `formatLen` characters
// (null format: dateFormat).  Writes exactly the format's length in
// characters, plus a NUL when there is room, and returns that length.  A
// NULL day gives blanks, min(len, format length) of them, and returns that
// number.  When len is below the format length or the format is empty the
// result is an empty text and 0.  A year outside 0-9999 shows as "****"
// in a "yyyy" place.
int dateToChar(int32_t day, char* buf, int len);
int dateToChar(int32_t day, char* buf, int len, const char* format, int formatLen);

// A two-digit year (0-99) to a full year by dateCentury and the current
// year.
int dateYear2ToYear4(int yy);

// Parses `len` bytes of text (up to a NUL) by the D/M/Y order of `format`
// (null: dateFormat).  Returns 0, -1205, -1206 or -1218; *out is NULL on
// error and for a blank text.
[[nodiscard]] int charToDate(int32_t* out, const char* text, int len, const char* format);

// 0 for a blank text, else what charToDate returns.
int isDate(const char* text, int len, const char* format);

// Three letters (any case) naming a month to its two-digit number as a
// static text ("01" ... "12"); null when they name none.
const char* getMon(const char* text);

// 1 when len is 0 or less, the first byte is NUL, or all len bytes are blanks.
int emptyString(const char* text, int len);

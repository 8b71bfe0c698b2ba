// The broken-down form of DATETIME and INTERVAL values and the moves
// between it and the stored decimal; used only by the datetime module.
#pragma once

#include <cstdint>

#include "values/decimal.h"

// A decoded qualifier word.
struct DtQual {
    int len;    // total digit count
    int first;  // first unit (12 or more counted as 11)
    int last;   // last unit
    int lp;     // leading precision: digits of the first field
    bool valid;
};

// Broken-down value.  For a DATETIME the month is 0-11 and the year full;
// for an INTERVAL every field is a count.  Fields are wide so that no sum
// of them overflows; values that no qualifier can hold are capped at
// dtFieldCap.
struct DtFields {
    int64_t year, month, day, hour, minute, second;
    int64_t micro;  // the FRACTION digits as a 6-digit number
    int sign;       // 1 or -1
    bool isNull;
};

constexpr int64_t dtFieldCap = 1000000000000000LL;  // 10^15
constexpr int64_t dtMicroPerDay = 86400LL * 1000000;

// A qualifier needs its units in order; a DATETIME has a leading precision
// of 4 for YEAR and 2 for any other first unit, an INTERVAL one of 1-9 and
// does not span both YEAR/MONTH and DAY or later.
DtQual datetimeQualOf(int qual, bool isInterval);
// The qualifier word of (leading precision, first, last).
int datetimeQualMake(int lp, int first, int last);
// The unit after u (2 steps up to SECOND, 1 step among the FRACTIONs).
inline int datetimeNextUnit(int u) { return u < 10 ? u + 2 : u + 1; }
// The field of an even unit 0-10.
int64_t& datetimeField(DtFields& f, int unit);
int64_t datetimeField(const DtFields& f, int unit);

// The current local time read once, on first use.
struct DtNow {
    bool have = false;
    DtFields f;
    const DtFields& get();
};

// Decimal to fields.  normalise: carry seconds, minutes, hours and months
// up (INTERVALs that are compared, added or assigned).  A DATETIME
// (extend) gets its month 0-based and the fields outside its qualifier
// filled by datetimeExtend.
void datetimeUnpack(const decimal& d, const DtQual& q, DtFields& f, bool normalise);
void datetimeUnpackDt(const decimal& d, const DtQual& q, DtFields& f, DtNow& now);
// Fields of units before q's first unit from the current time (only when
// the first unit is after YEAR); fields after the last unit to their
// lowest values.
void datetimeExtend(DtFields& f, const DtQual& q, DtNow& now);
// Fields to a decimal of qualifier q.  INTERVAL mode folds leading units
// into the first unit; DATETIME mode takes a 0-based month.  A first field
// beyond the leading precision, a later field out of range (hour above 23,
// minute or second above 59, any field above 99), or an invalid qualifier
// give NULL and DT_ERR_RANGE.
int datetimePack(DtFields f, const DtQual& q, bool isInterval, decimal& out);

// Validity of a DATETIME's year, 0-based month and day.
bool datetimeDateOk(const DtFields& f);
// Day number of a DATETIME's date; false for an impossible date.
bool datetimeDayNumber(const DtFields& f, int64_t* day);
// Sets year, 0-based month and day from a day number.
void datetimeSetDay(DtFields& f, int64_t day);
// Time of day / the day-time part of an interval, in microseconds.
__int128 datetimeMicros(const DtFields& f);
// Splits a non-negative microsecond count into day, hour ... micro.
void datetimeSplitMicros(DtFields& f, __int128 micros);

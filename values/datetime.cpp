// DATETIME and INTERVAL conversions, CURRENT, UNITS, comparison and
// arithmetic.
#include "values/datetime.h"

#include <cmath>
#include <cstring>

#include "values/date.h"
#include "values/datetimefields.h"

namespace {

using i128 = __int128;

// Rounds the quotient toward negative infinity, not toward zero: for a = -7, b = 2 the plain
// quotient -3 leaves a remainder of -1 with mixed signs, so -4 is returned. This keeps the
// remainder `a - q*b` in [0, b) for a positive b.
i128 floorDiv(i128 a, i128 b) {
    const i128 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Zero counts as positive, so a zero result is always stored with a positive sign.
int signOf(i128 v) { return v < 0 ? -1 : 1; }
i128 magnitude(i128 v) { return v < 0 ? -v : v; }

// Months of a year-month value, signed.
i128 signedMonths(const DtFields& f) { return i128(f.sign) * (i128(f.year) * 12 + f.month); }
// Microseconds of a day-time value, signed.
i128 signedMicros(const DtFields& f) { return f.sign * datetimeMicros(f); }

// Splits a signed month count into sign, years and months; -14 gives sign -1, year 1, month 2.
// Years are capped at dtFieldCap before narrowing to int64.
void setMonths(DtFields& f, i128 months) {
    f.sign = signOf(months);
    months = magnitude(months);
    f.year = int64_t(months / 12 > dtFieldCap ? dtFieldCap : months / 12);
    f.month = int64_t(months % 12);
}

// The magnitude is split, so every field is non-negative and the sign lives only in f.sign.
void setMicros(DtFields& f, i128 micros) {
    f.sign = signOf(micros);
    datetimeSplitMicros(f, magnitude(micros));
}

// Drops the fields of an INTERVAL after the unit `last`.
void cutAfter(DtFields& f, int last) {
    // Unit codes ascend from YEAR to FRACTION, so each test clears every field finer than `last`.
    if (last < DU_MONTH)
        f.month = 0;
    if (last < DU_DAY)
        f.day = 0;
    if (last < DU_HOUR)
        f.hour = 0;
    if (last < DU_MINUTE)
        f.minute = 0;
    if (last < DU_SECOND)
        f.second = 0;
    // Indexed by the number of fraction digits kept (`last - DU_SECOND`), with 0 for any last unit
    // up to SECOND. With FRACTION(3), c is 1000 and 123456 microseconds become 123000. With a last
    // unit of SECOND or coarser, c is 1000000, which clears the normalised micro field.
    static const int64_t cut[] = {1000000, 100000, 10000, 1000, 100, 10};
    const int64_t c = cut[last > DU_SECOND ? last - DU_SECOND : 0];
    f.micro = f.micro / c * c;
}

// Field-by-field comparison of two non-NULL values; negative values order
// below positive ones and among themselves by reversed magnitude.
int compareFields(const DtFields& a, const DtFields& b) {
    // The sign decides first, and a zero value is always stored positive. Within one sign the
    // first differing field decides, multiplied by the sign: -5 days against -3 days gives 1 * -1,
    // so -5 orders below -3.
    if (a.sign != b.sign)
        return a.sign > b.sign ? 1 : -1;
    const int64_t av[] = {a.year, a.month, a.day, a.hour, a.minute, a.second, a.micro};
    const int64_t bv[] = {b.year, b.month, b.day, b.hour, b.minute, b.second, b.micro};
    for (int i = 0; i < 7; i++)
        if (av[i] != bv[i])
            return (av[i] > bv[i] ? 1 : -1) * a.sign;
    return 0;
}

// A whole number that an integer product or quotient can use exactly.
bool isWhole(double x) { return std::fabs(x) < 9007199254740992.0 && x == std::trunc(x); }

// INTERVAL times or divided by a number.
int scaleInterval(const Interval* iv, double x, bool divide, Interval* out) {
    // A product widens a leading precision below 5 to 5, keeping the first and last units. This
    // covers year-month and day-time qualifiers, whose first unit is at most SECOND; a quotient
    // keeps the qualifier unchanged.
    const DtQual qi = datetimeQualOf(iv->qual, true);
    int qual = iv->qual;
    if (!divide && qi.valid && qi.first <= DU_SECOND && qi.lp < 5)
        qual = datetimeQualMake(5, qi.first, qi.last);
    Interval r;
    r.qual = uint16_t(qual);
    r.dec = decNull;
    int status = 0;
    DtFields f;
    datetimeUnpack(iv->dec, qi, f, true);
    // An invalid qualifier gives DT_ERR_RANGE; a NULL operand gives NULL with 0; division by zero
    // and a non-finite factor are checked in that order.
    if (!qi.valid) {
        status = DT_ERR_RANGE;
    } else if (f.isNull) {
        status = 0;
    } else if (divide && x == 0) {
        status = DEC_ERR_DIVZERO;
    } else if (!std::isfinite(x)) {
        status = DT_ERR_RANGE;
    } else {
        const bool yearMonth = qi.last <= DU_MONTH;
        const i128 amount = yearMonth ? signedMonths(f) : signedMicros(f);
        i128 result = 0;
        // A rough double estimate runs before any 128-bit arithmetic. Anything kept below 1e30
        // cannot overflow the i128 product or quotient that follows.
        if (std::fabs(double(amount) * (divide ? 1 / x : x)) > 1e30) {
            status = DT_ERR_RANGE;  // far beyond any qualifier
        } else if (isWhole(x)) {
            // A whole factor uses exact integer arithmetic, and division truncates toward zero: 7
            // months / 2 gives 3 months.
            const i128 n = i128(x);
            result = divide ? amount / n : amount * n;
        } else {
            // Seconds (or months) in double precision, cut toward zero to
            // whole microseconds (months).
            const double unit = yearMonth ? 1.0 : 1e6;
            // Day-time amounts are scaled in seconds and year-month amounts in months. Fractional
            // months are dropped, so 5 months * 1.5 gives 7 months.
            const double v = double(amount) / unit;
            const double y = divide ? v / x : v * x;
            // The 1e17 bound keeps y well inside what i128 and the microsecond multiplication
            // below can hold.
            if (!(std::fabs(y) < 1e17)) {
                status = DT_ERR_RANGE;
            } else {
                const double whole = std::trunc(std::fabs(y));
                i128 m = i128(whole);
                if (!yearMonth) {
                    // The 1e-7 nudge stops a fraction stored just under its decimal value from
                    // losing a microsecond: 1.5 s * 0.5 = 0.75 gives 750000. A nudge that reaches
                    // a full second carries into the whole part.
                    int64_t micro = int64_t((std::fabs(y) - whole + 0.0000001) * 1000000);
                    if (micro >= 1000000)
                        micro -= 1000000, m += 1;
                    m = m * 1000000 + micro;
                }
                result = y < 0 ? -m : m;
            }
        }
        if (!status) {
            if (yearMonth)
                setMonths(f, result);
            else
                setMicros(f, result);
            // The result is packed with the possibly widened qualifier, so a product that still
            // exceeds its leading precision returns DT_ERR_RANGE.
            status = datetimePack(f, datetimeQualOf(qual, true), true, r.dec);
        }
    }
    *out = r;
    return status;
}

}  // namespace

// -- conversions ---------------------------------------------------------------

int datetimeCvDate(int32_t day, Datetime* out) {
    // datetimeSetDay fills year, month (0-11) and day; the zero-initialised time fields stay 0.
    // Pack adds 1 to the month and writes only the fields of out's qualifier, so HOUR TO MINUTE
    // gives 00:00.
    const DtQual q = datetimeQualOf(out->qual, false);
    DtFields f{};
    f.sign = 1;
    f.isNull = day == NULL_DATE;
    if (!f.isNull)
        datetimeSetDay(f, day);
    return datetimePack(f, q, false, out->dec);
}

// The result is NULL unless the day number succeeds. datetimeDayNumber rejects a day outside 1-31
// and impossible dates; leading fields missing from the qualifier come from the clock through
// DtNow. The return is always 0.
int datetimeToDate(int32_t& day, const Datetime* value) {
    day = NULL_DATE;
    DtNow now;
    DtFields f;
    datetimeUnpackDt(value->dec, datetimeQualOf(value->qual, false), f, now);
    int64_t d;
    if (!f.isNull && datetimeDayNumber(f, &d))
        day = int32_t(d);
    return 0;
}

// Unpacking extends the value to from's own qualifier. Leading fields are filled from the clock
// and trailing ones set to their lowest values; pack then writes only the fields in to's
// qualifier, which drops the rest.
int datetimeAssign(Datetime* to, const Datetime* from) {
    DtNow now;
    DtFields f;
    datetimeUnpackDt(from->dec, datetimeQualOf(from->qual, false), f, now);
    return datetimePack(f, datetimeQualOf(to->qual, false), false, to->dec);
}

// One static record is reused on every call. The pack status is not checked, and the clock's
// microseconds are cut to the qualifier's fraction digits by the pack.
Datetime* datetimeCurrent(int qualifier) {
    static Datetime current;
    current.qual = uint16_t(qualifier ? qualifier : QUAL_DT_CURRENT);
    DtNow now;
    datetimePack(now.get(), datetimeQualOf(current.qual, false), false, current.dec);
    return &current;
}

// day2tm's month is 0-11, so the increment makes March count as 3 months, and the day is dropped.
// For a MONTH-first qualifier, pack folds the years into months: 2024 and 3 become 24291 months.
int intervalCvDate(int32_t day, Interval* out) {
    DtFields f{};
    f.sign = 1;
    f.isNull = day == NULL_DATE;
    if (!f.isNull) {
        datetimeSetDay(f, day);
        f.month++;
        f.day = 0;
    }
    return datetimePack(f, datetimeQualOf(out->qual, true), true, out->dec);
}

// A qualifier ending at DAY or later replaces year and month by the absolute day number, keeping
// the time. Pack then folds that day number into hours and finer units if the qualifier starts
// later. Otherwise only year and month remain, with the month 0-11 as datetimeUnpackDt leaves it.
int datetimeToInterval(Interval* out, const Datetime* value) {
    const DtQual qt = datetimeQualOf(out->qual, true);
    DtNow now;
    DtFields f;
    datetimeUnpackDt(value->dec, datetimeQualOf(value->qual, false), f, now);
    if (!f.isNull) {
        if (qt.last >= DU_DAY) {
            int64_t day;
            if (!datetimeDayNumber(f, &day)) {
                out->dec = decNull;
                return DT_ERR_RANGE;
            }
            f.year = f.month = 0;
            f.day = day;
        } else {
            f.day = f.hour = f.minute = f.second = f.micro = 0;
        }
    }
    return datetimePack(f, qt, true, out->dec);
}

// The normalised unpack plus pack's folding move amounts between units: DAY TO SECOND 1 02:00:00
// into HOUR TO HOUR gives 26. Units finer than to's last are not written.
int intervalAssign(Interval* to, const Interval* from) {
    DtFields f;
    datetimeUnpack(from->dec, datetimeQualOf(from->qual, true), f, true);
    return datetimePack(f, datetimeQualOf(to->qual, true), true, to->dec);
}

// One static record is reused on every call.
Interval* intervalUnits(const decimal* number, int qualifier, int* status) {
    static Interval units;
    int st = 0;
    const int first = qualDtStart(qualifier);
    DtFields f{};
    f.sign = 1;
    // A FRACTION first unit reads the decimal's digit pairs directly as seconds and fraction of
    // SECOND(8) TO FRACTION(n), without normalising.
    if (first > DU_SECOND) {
        // FRACTION(n): the number counts seconds of SECOND(8) TO FRACTION(n).
        units.qual = uint16_t(datetimeQualMake(8, DU_SECOND, first));
        const DtQual q = datetimeQualOf(units.qual, true);
        datetimeUnpack(*number, q, f, false);
        st = datetimePack(f, q, true, units.dec);
    } else {
        units.qual = uint16_t(qualifier);
        const DtQual q = datetimeQualOf(qualifier, true);
        int32_t v = 0;
        f.isNull = decIsNull(number);
        // pdectoint reports failure when the number does not fit an int32; its integer part is
        // used otherwise.
        if (!f.isNull && pdectoint(number, &v) != 0) {
            st = DT_ERR_RANGE;
            units.dec = decNull;
        } else {
            if (q.valid && !f.isNull) {
                f.sign = v < 0 ? -1 : 1;
                // Only the magnitude goes into the first field, with the sign kept apart: -3 under
                // DAY TO DAY gives sign -1 and day 3.
                datetimeField(f, q.first) = v < 0 ? -int64_t(v) : v;
            }
            st = datetimePack(f, q, true, units.dec);
        }
    }
    // The status pointer is optional.
    if (status)
        *status = st;
    return &units;
}

// -- comparison ------------------------------------------------------------------

int tmCmp0(const Datetime* a, const Datetime* b) {
    if (datetimeIsNull(a) || datetimeIsNull(b))
        return 0;
    // Values of one qualifier packed alike compare by their digit pairs.
    const decimal& x = a->dec;
    const decimal& y = b->dec;
    // Pack writes a fixed number of digit pairs for a qualifier, with fields in descending order
    // and fixed widths. For two positive values of one qualifier and layout, byte order of the
    // pairs is therefore value order.
    if (a->qual == b->qual && x.exponent == y.exponent && x.count == y.count && x.sign == DEC_POS &&
        y.sign == DEC_POS && x.count >= 0 && x.count <= DEC_PAIRS &&
        datetimeQualOf(a->qual, false).valid) {
        const int r = memcmp(x.digits, y.digits, size_t(x.count));
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    // One DtNow serves both operands, so leading fields filled from the clock come from the same
    // instant.
    DtNow now;
    DtFields fa, fb;
    datetimeUnpackDt(x, datetimeQualOf(a->qual, false), fa, now);
    datetimeUnpackDt(y, datetimeQualOf(b->qual, false), fb, now);
    if (fa.isNull || fb.isNull)
        return 0;
    return compareFields(fa, fb);
}

int intervalCmp(const Interval* a, const Interval* b) {
    DtFields fa, fb;
    // The unpack is normalised, so HOUR(3) TO HOUR 25 and DAY TO HOUR 1 01 both become day 1 hour
    // 1 and compare equal.
    datetimeUnpack(a->dec, datetimeQualOf(a->qual, true), fa, true);
    datetimeUnpack(b->dec, datetimeQualOf(b->qual, true), fb, true);
    if (fa.isNull || fb.isNull)
        return 0;
    return compareFields(fa, fb);
}

// -- arithmetic ------------------------------------------------------------------

int datetimeAddInterval(int op, Datetime* out, const Datetime* dt, const Interval* iv) {
    const DtQual q = datetimeQualOf(dt->qual, false);
    const DtQual qi = datetimeQualOf(iv->qual, true);
    Datetime r;
    r.qual = dt->qual;
    r.dec = decNull;
    int status = 0;
    // Any op other than 0 or 1, or a NULL operand, leaves the NULL result with status 0.
    if ((op == 0 || op == 1) && !datetimeIsNull(dt) && !intervalIsNull(iv)) {
        DtNow now;
        DtFields f, i;
        datetimeUnpackDt(dt->dec, q, f, now);
        datetimeUnpack(iv->dec, qi, i, true);
        const int direction = op == 0 ? 1 : -1;
        int64_t day;
        if (f.isNull || i.isNull) {
            status = DT_ERR_RANGE;
        } else if (qi.first >= DU_DAY) {
            if (!datetimeDayNumber(f, &day)) {
                status = DT_ERR_BAD_DATE;
            } else {
                DtFields time = f;
                time.day = 0;
                const i128 sum =
                    i128(day) * dtMicroPerDay + datetimeMicros(time) + direction * signedMicros(i);
                const i128 days = floorDiv(sum, dtMicroPerDay);
                // The day must fit the int32 that datetimeSetDay passes on to day2tm.
                if (days <= INT32_MIN || days > INT32_MAX) {
                    status = DT_ERR_RANGE;
                } else {
                    datetimeSplitMicros(time, sum - days * dtMicroPerDay);
                    datetimeSetDay(f, int64_t(days));
                    f.hour = time.hour, f.minute = time.minute;
                    f.second = time.second, f.micro = time.micro;
                }
            }
        } else {
            // Year-month intervals shift a month count while the day of month stays unchanged.
            // 2000-11 (month 10) + 3 months gives 24013, which is year 2001, month 1 (February).
            // Starting from the 31st, that lands on 31 February and gives DT_ERR_BAD_DATE.
            const i128 months = i128(f.year) * 12 + f.month + direction * signedMonths(i);
            const i128 year = floorDiv(months, 12);
            if (year < -1000000 || year > 1000000) {
                status = DT_ERR_RANGE;
            } else {
                f.year = int64_t(year);
                f.month = int64_t(months - year * 12);
                if (!datetimeDateOk(f))
                    status = DT_ERR_BAD_DATE;
            }
        }
        if (!status)
            status = datetimePack(f, q, false, r.dec);
    }
    *out = r;
    return status;
}

int datetimeSubDatetime(int op, const Datetime* a, const Datetime* b, Interval* out) {
    const DtQual qa = datetimeQualOf(a->qual, false);
    const int first = qa.first, last = qa.last;
    int qual;
    // The result qualifier is decided before the NULL checks, so even a NULL result has it: HOUR
    // TO SECOND gives HOUR(2) TO SECOND, YEAR TO MINUTE gives DAY(8) TO MINUTE.
    if (last <= DU_MONTH)
        qual = datetimeQualMake(first == DU_YEAR ? 4 : 2, first, last);
    else if (first <= DU_MONTH)
        qual = datetimeQualMake(first == DU_YEAR ? 8 : 4, DU_DAY, last);
    else
        qual = datetimeQualMake(2, first, last);
    Interval r;
    r.qual = uint16_t(qual);
    r.dec = decNull;
    int status = 0;
    if (op == 1 && !datetimeIsNull(a) && !datetimeIsNull(b)) {
        DtNow now;
        DtFields fa, fb;
        datetimeUnpackDt(a->dec, qa, fa, now);
        datetimeUnpackDt(b->dec, datetimeQualOf(b->qual, false), fb, now);
        if (fa.isNull || fb.isNull) {
            status = DT_ERR_RANGE;
        } else {
            // b's fields before a's first unit are taken from the clock, and its fields after a's
            // last unit get their lowest values.
            datetimeExtend(fb, qa, now);  // b in a's qualifier
            DtFields d{};
            if (last <= DU_MONTH) {
                // 2001-02 minus 1999-11 is 24013 - 23998 = 15 months, stored as 1 year 3 months.
                setMonths(d, (i128(fa.year) * 12 + fa.month) - (i128(fb.year) * 12 + fb.month));
            } else {
                int64_t dayA, dayB;
                if (!datetimeDayNumber(fa, &dayA) || !datetimeDayNumber(fb, &dayB)) {
                    status = DT_ERR_BAD_DATE;
                } else {
                    // Clearing day makes datetimeMicros return only the time of day. Then 10:00
                    // minus 11:30 on one day gives -5400 s, stored as sign -1, 1:30.
                    fa.day = fb.day = 0;
                    setMicros(d, (i128(dayA) - dayB) * dtMicroPerDay + datetimeMicros(fa) -
                                     datetimeMicros(fb));
                }
            }
            if (!status)
                status = datetimePack(d, datetimeQualOf(qual, true), true, r.dec);
        }
    }
    *out = r;
    return status;
}

int intervalAddInterval(int op, const Interval* a, const Interval* b, Interval* out) {
    const DtQual qa = datetimeQualOf(a->qual, true);
    Interval r;
    r.qual = a->qual;
    r.dec = decNull;
    int status = 0;
    if ((op == 0 || op == 1) && !intervalIsNull(a) && !intervalIsNull(b)) {
        DtFields fa, fb;
        datetimeUnpack(a->dec, qa, fa, true);
        datetimeUnpack(b->dec, datetimeQualOf(b->qual, true), fb, true);
        if (fa.isNull || fb.isNull) {
            status = DT_ERR_RANGE;
        } else {
            // b's units finer than a's last are dropped before summing: with a DAY TO HOUR, the 45
            // minutes of b = 1 02:45 are ignored.
            cutAfter(fb, qa.last);  // b only down to a's last unit
            const int direction = op == 0 ? 1 : -1;
            DtFields d{};
            if (qa.last <= DU_MONTH)
                setMonths(d, signedMonths(fa) + direction * signedMonths(fb));
            else
                setMicros(d, signedMicros(fa) + direction * signedMicros(fb));
            // A sum beyond a's leading precision makes pack return DT_ERR_RANGE with a NULL
            // result.
            status = datetimePack(d, qa, true, r.dec);
        }
    }
    *out = r;
    return status;
}

int intervalMulNumber(const Interval* iv, double x, Interval* out) {
    return scaleInterval(iv, x, false, out);
}

int intervalDivNumber(const Interval* iv, double x, Interval* out) {
    return scaleInterval(iv, x, true, out);
}

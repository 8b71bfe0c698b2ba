// Qualifiers, the broken-down form of DATETIME and INTERVAL values, and
// packing and unpacking of the stored decimal.
#include "values/datetimefields.h"

#include <ctime>

#include "values/date.h"
#include "values/datetime.h"
#include "values/field.h"

namespace {

// Indexed by a leading precision (1-9) to bound the first field, and by 6 minus the fraction
// digits to cut microseconds.
constexpr int64_t pow10Table[] = {1,      10,      100,      1000,      10000,
                                  100000, 1000000, 10000000, 100000000, 1000000000};

// Bounds a wide intermediate so that it stays an int64 beyond any field.
int64_t bounded(__int128 v) {
    // Clamping rather than narrowing keeps an oversized value oversized, instead of letting it
    // wrap to a small or negative int64.
    constexpr int64_t cap = dtFieldCap * 1000;
    return v > cap ? cap : v < -cap ? -cap : int64_t(v);
}

}  // namespace

DtQual datetimeQualOf(int qual, bool isInterval) {
    DtQual q;
    q.len = qualDtLength(qual);
    q.first = qualDtStart(qual);
    // Every FRACTION first unit counts as FRACTION1 in the length arithmetic, matching
    // datetimeQualMake.
    if (q.first > DU_FRACTION1)
        q.first = DU_FRACTION1;
    q.last = qualDtEnd(qual);
    // The leading precision is the digits of the first field: the total length minus the digits
    // the units after it take.
    q.lp = q.len + q.first - q.last;
    const bool unitsOk = q.first <= q.last && (q.first % 2 == 0 || q.first == DU_FRACTION1) &&
                         (q.last % 2 == 0 || q.last >= DU_FRACTION1);
    // A DATETIME's year has four digits and its other units two; an
    // INTERVAL's first unit has 1 to 9.
    const bool sizeOk = q.first > DU_SECOND ? (q.len - q.last + 11) / 2 == 0
                        : isInterval        ? q.lp >= 1 && q.lp <= 9
                                            : q.lp == (q.first == DU_YEAR ? 4 : 2);
    // An INTERVAL must be year-month or day-time; a qualifier such as YEAR TO DAY is invalid for
    // it.
    const bool classOk = !isInterval || q.last <= DU_MONTH || q.first >= DU_DAY;
    q.valid = unitsOk && sizeOk && classOk;
    return q;
}

// The inverse of the leading-precision formula in datetimeQualOf, with the same FRACTION clamp on
// the first unit.
int datetimeQualMake(int lp, int first, int last) {
    return qualDtMake(lp + last - (first > DU_FRACTION1 ? DU_FRACTION1 : first), first, last);
}

// The default case returns the seconds field for any code not listed, FRACTION units included.
int64_t& datetimeField(DtFields& f, int unit) {
    switch (unit) {
        case DU_YEAR:
            return f.year;
        case DU_MONTH:
            return f.month;
        case DU_DAY:
            return f.day;
        case DU_HOUR:
            return f.hour;
        case DU_MINUTE:
            return f.minute;
        default:
            return f.second;
    }
}

int64_t datetimeField(const DtFields& f, int unit) {
    return datetimeField(const_cast<DtFields&>(f), unit);
}

// The clock is read once per DtNow; later calls return the same fields, so one operation sees one
// instant. tm_mon keeps months 0-11, the form datetimeUnpackDt works in.
const DtFields& DtNow::get() {
    if (!have) {
        struct timespec ts;
        dateNow(&ts);
        const time_t secs = ts.tv_sec;
        struct tm t;
        localtime_r(&secs, &t);
        f = DtFields{};
        f.sign = 1;
        f.year = int64_t(t.tm_year) + 1900;
        f.month = t.tm_mon;
        f.day = t.tm_mday;
        f.hour = t.tm_hour;
        f.minute = t.tm_min;
        f.second = t.tm_sec > 59 ? 59 : t.tm_sec;  // a leap second
        f.micro = ts.tv_nsec / 1000;
        have = true;
    }
    return f;
}

void datetimeUnpack(const decimal& d, const DtQual& q, DtFields& f, bool normalise) {
    f = DtFields{};
    f.sign = 1;
    if (!q.valid || decIsNull(&d)) {
        f.isNull = true;
        return;
    }
    f.sign = d.sign == DEC_POS ? 1 : -1;
    // A count outside 0..DEC_PAIRS is clamped, and the pair lambda reads 0 for any index outside
    // it.
    const int count = d.count < 0 ? 0 : d.count > DEC_PAIRS ? DEC_PAIRS : d.count;
    const int e = d.exponent;
    auto pair = [&](int i) -> int64_t { return i >= 0 && i < count ? d.digits[i] : 0; };
    for (int u = q.first; u <= q.last && u <= DU_SECOND; u += 2) {
        // Pairs before index e form the whole seconds, and each coarser unit sits one pair further
        // left. DAY(3) TO HOUR 123 04 is stored as pairs 1, 23, 4 with e = 5, so HOUR reads pair 2
        // (value 4). DAY, as first unit, gathers pairs 0-1 into 123.
        const int at = e - ((DU_SECOND - u) / 2 + 1);  // index of the unit's own pair
        int64_t v = 0;
        if (u == q.first) {
            // The first unit takes every pair up to its own position.
            for (int j = 0; j <= at && j < count; j++) {
                v = v * 100 + pair(j);
                if (v > dtFieldCap)
                    v = dtFieldCap;
            }
        } else {
            v = pair(at);
        }
        datetimeField(f, u) = v;
    }
    // The three pairs from e onward hold six fraction digits; pairs the qualifier lacks read as 0.
    f.micro = pair(e) * 10000 + pair(e + 1) * 100 + pair(e + 2);
    // Each carry moves overflow into the next coarser unit: months carry into years and hours into
    // days, and nothing moves between the two groups.
    if (normalise) {
        f.second += f.micro / 1000000, f.micro %= 1000000;
        f.minute += f.second / 60, f.second %= 60;
        f.hour += f.minute / 60, f.minute %= 60;
        f.day += f.hour / 24, f.hour %= 24;
        f.year += f.month / 12, f.month %= 12;
    }
}

// Units before the qualifier's first come from the clock. Units after its last take their lowest
// values: month 0 (January in 0-11 form), day 1, zero time. FRACTION(2) cuts 123456 microseconds
// to 120000.
void datetimeExtend(DtFields& f, const DtQual& q, DtNow& now) {
    if (q.first > DU_YEAR) {
        const DtFields& c = now.get();
        for (int u = DU_YEAR; u < q.first && u <= DU_SECOND; u += 2)
            datetimeField(f, u) = datetimeField(c, u);
    }
    if (q.last < DU_MONTH)
        f.month = 0;
    if (q.last < DU_DAY)
        f.day = 1;
    if (q.last < DU_HOUR)
        f.hour = 0;
    if (q.last < DU_MINUTE)
        f.minute = 0;
    if (q.last < DU_SECOND)
        f.second = 0;
    const int digits = q.last > DU_SECOND ? q.last - DU_SECOND : 0;
    const int64_t cut = pow10Table[6 - digits];
    f.micro = f.micro / cut * cut;
}

void datetimeUnpackDt(const decimal& d, const DtQual& q, DtFields& f, DtNow& now) {
    datetimeUnpack(d, q, f, false);
    if (f.isNull)
        return;
    // Stored months are 1-12 and become 0-11 here; a month read as 0, as when the qualifier lacks
    // MONTH, stays 0 for datetimeExtend to fill.
    if (f.month != 0)
        f.month--;
    datetimeExtend(f, q, now);
}

int datetimePack(DtFields f, const DtQual& q, bool isInterval, decimal& out) {
    // The NULL goes out first, so every error return leaves the result NULL.
    out = decNull;
    if (!q.valid)
        return DT_ERR_RANGE;
    if (f.isNull)
        return 0;
    decimal r{};
    r.sign = f.sign == 1 ? DEC_POS : DEC_NEG;
    // Pack folds coarser units into the first unit the qualifier has: day 1 hour 2 under HOUR TO
    // MINUTE becomes 26 hours.
    if (isInterval) {
        // Leading units the qualifier lacks are folded into the next one;
        // months never become days.
        if (q.first > DU_YEAR)
            f.month = bounded(__int128(f.year) * 12 + f.month), f.year = 0;
        if (q.first > DU_DAY)
            f.hour = bounded(__int128(f.day) * 24 + f.hour), f.day = 0;
        if (q.first > DU_HOUR)
            f.minute = bounded(__int128(f.hour) * 60 + f.minute), f.hour = 0;
        if (q.first > DU_MINUTE)
            f.second = bounded(__int128(f.minute) * 60 + f.second), f.minute = 0;
        if (q.first > DU_SECOND)
            f.micro = bounded(__int128(f.second) * 1000000 + f.micro);
    } else {
        f.month++;
    }
    r.exponent = int16_t((q.len - q.last + 11) / 2);
    int n = 0;
    for (int u = q.first; u <= q.last && u <= DU_SECOND; u += 2) {
        int64_t v = datetimeField(f, u);
        if (v < 0)
            return DT_ERR_RANGE;
        // Clock units are checked in a DATETIME and after the first unit
        // of an INTERVAL.
        if ((!isInterval || u != q.first) &&
            ((u == DU_HOUR && v > 23) || ((u == DU_MINUTE || u == DU_SECOND) && v > 59)))
            return DT_ERR_RANGE;
        if (u == q.first) {
            // The first field must fit lp digits, up to 999 for lp 3. It is written right-aligned
            // into (lp + 1) / 2 pairs, so 123 becomes 01 23.
            if (v >= pow10Table[q.lp])
                return DT_ERR_RANGE;
            const int np = (q.lp + 1) / 2;
            for (int k = np - 1; k >= 0; k--, v /= 100)
                r.digits[n + k] = uint8_t(v % 100);
            n += np;
        } else {
            if (v > 99)
                return DT_ERR_RANGE;
            r.digits[n++] = uint8_t(v);
        }
    }
    if (q.last > DU_SECOND) {
        const int digits = q.last - DU_SECOND;
        if (f.micro < 0 || f.micro > 999999)
            return DT_ERR_RANGE;
        int64_t s = f.micro / pow10Table[6 - digits];
        // An odd digit count is shifted left one place to fill whole pairs: FRACTION(3) of 123456
        // keeps 123, giving 1230 and pairs 12, 30.
        if (digits % 2)
            s *= 10;
        const int np = (digits + 1) / 2;
        for (int k = np - 1; k >= 0; k--, s /= 100)
            r.digits[n + k] = uint8_t(s % 100);
        n += np;
    }
    r.count = int16_t(n);
    bool zero = true;
    for (int i = 0; i < n; i++)
        zero = zero && r.digits[i] == 0;
    // An all-zero value is forced positive, so a negative zero is never stored and tmCmp0's byte
    // comparison sees one form of zero.
    if (zero)
        r.sign = DEC_POS;
    out = r;
    return 0;
}

bool datetimeDayNumber(const DtFields& f, int64_t* day) {
    // Bounds checked before narrowing to int. The month is clamped to -1..12, so a month out of
    // range reaches tm2day, which returns its bad-month status instead of the value wrapping.
    if (f.year < -1000000 || f.year > 1000000 || f.day < 1 || f.day > 31)
        return false;
    struct tm t = {};
    t.tm_year = int(f.year);
    t.tm_mon = int(f.month < -1 ? -1 : f.month > 12 ? 12 : f.month);
    t.tm_mday = int(f.day);
    int32_t d;
    // Base 0 makes tm_year the full year; any nonzero status, whether bad month, bad day or out of
    // range, gives false.
    if (tm2day(&d, &t, 0) != 0)
        return false;
    *day = d;
    return true;
}

bool datetimeDateOk(const DtFields& f) {
    int64_t day;
    return datetimeDayNumber(f, &day);
}

void datetimeSetDay(DtFields& f, int64_t day) {
    // day2tm returns its shared static record, which the fields copy at once; base 0 gives the
    // full year and tm_mon 0-11.
    const struct tm* t = day2tm(int32_t(day), 0);
    f.year = t->tm_year;
    f.month = t->tm_mon;
    f.day = t->tm_mday;
}

// The day is included, so callers clear f.day first when they want only the time of day.
__int128 datetimeMicros(const DtFields& f) {
    return ((((__int128(f.day) * 24 + f.hour) * 60 + f.minute) * 60) + f.second) * 1000000 +
           f.micro;
}

// Expects a non-negative count. Only the day field is clamped, as it alone has no upper wrap.
void datetimeSplitMicros(DtFields& f, __int128 micros) {
    f.micro = int64_t(micros % 1000000);
    micros /= 1000000;
    f.second = int64_t(micros % 60);
    micros /= 60;
    f.minute = int64_t(micros % 60);
    micros /= 60;
    f.hour = int64_t(micros % 24);
    f.day = bounded(micros / 24);
}

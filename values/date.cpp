// DATE calendar, DBDATE/DBCENTURY, date text parsing and formatting.
#include "values/date.h"

#include <cstdio>
#include <cstring>

// Three-letter names packed with no separator: name k starts at offset 3 * k. Days run from Sun at
// index 0 and months from Jan at index 0, so the static_asserts fix the counts at 7 and 12.
const char dateDayNames[] = "SunMonTueWedThuFriSat";
const char dateMonthNames[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
static_assert(sizeof(dateDayNames) == 7 * 3 + 1);
static_assert(sizeof(dateMonthNames) == 12 * 3 + 1);

namespace {

// Results returned by the parsing and conversion functions; 0 is the success value that ymdToDay
// returns.
constexpr int errMonth = DATE_ERR_MONTH;
constexpr int errDay = DATE_ERR_DAY;
constexpr int errNotDate = DATE_ERR_NOT_DATE;

// Room for the longest format setDbdate builds ("dd.mm.yyyy") and more.
constexpr int formatRoom = 16;
// The current display and parse format. dateFormat points at this buffer, so setDbdate rewrites it
// in place for every caller that uses the default format; it reads "dd.mm.yy" until setDbdate
// runs.
char formatBuf[formatRoom] = "dd.mm.yy";
// Copied into formatBuf when setDbdate is given a text it cannot turn into a format.
const char defaultFormat[] = "mm/dd/yyyy";

// When set by dateSetClock, it replaces the system clock in dateNow, and through dateNow in
// localNow, dateSysDate, dateSysTime and currentYear.
DateClock clockHook = nullptr;

// Day number of 1 January 1970 in the day numbering of DATE values.
constexpr int64_t epochDay = 25568;

// Pieces of a date text and intermediate years are bounded here so that
// no arithmetic on them can overflow; such values are far outside any DATE.
constexpr int64_t valueCap = 1000000000000LL;

bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m0 is zero-based, so 1 is February, the only month whose length depends on the year.
int monthDays(int64_t y, int m0) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m0 == 1 && isLeap(y) ? 29 : days[m0];
}

// Days from 1 January 1970 of a proleptic Gregorian date (month 1-12).
int64_t daysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March so that the leap day falls at the end of a year. Month 2 of
    // year y becomes month 11 (m + 9) of year y - 1.
    y -= m <= 2;
    // An era is a block of 400 years, which is 146097 days; the subtraction makes the division
    // round down for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int year;
    int month;  // 1-12
    int day;
};

Civil civilFromDays(int64_t z) {
    z += 719468;
    // Floor division again, so that days before the shifted origin land in a negative era.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Gives the year of the era (0-399) by removing the leap days counted so far.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    // Month numbers 1 and 2 belong to the March-based year before, so one is added back to give
    // the calendar year.
    return {int(yoe + era * 400 + (m <= 2)), m, d};
}

Civil civilOf(int32_t day) { return civilFromDays(int64_t(day) - epochDay); }

// Full year, month 1-12 and day to a day number, with every check.
int ymdToDay(int32_t* out, int64_t y, int64_t m, int64_t d) {
    *out = NULL_DATE;
    if (m < 1 || m > 12)
        return errMonth;
    if (y > valueCap || y < -valueCap)
        return errNotDate;
    if (d < 1 || d > monthDays(y, int(m - 1)))
        return errDay;
    const int64_t day = daysFromCivil(y, int(m), int(d)) + epochDay;
    // Day numbers that do not fit in int32_t, and INT32_MIN itself, are rejected.
    if (day <= INT32_MIN || day > INT32_MAX)
        return errNotDate;
    *out = int32_t(day);
    return 0;
}

void localNow(struct tm* t) {
    struct timespec now;
    dateNow(&now);
    const time_t secs = now.tv_sec;
    localtime_r(&secs, t);
}

int currentYear() {
    struct tm t;
    localNow(&t);
    return t.tm_year + 1900;
}

// Bytes other than A-Z come back as unsigned char values, so characters above 127 never compare as
// negative.
int lower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : (unsigned char)c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Length of the run of the letter c (either case) at f[i].
int runOf(const char* f, int i, int n, int c) {
    int j = i;
    // c must already be lowercase, because only f[j] goes through lower.
    while (j < n && lower(f[j]) == c)
        j++;
    return j - i;
}

// Compares only the first three characters of s, in either case, and returns 1-12, or 0 when no
// month name matches.
int monthByName(const char* s) {
    for (int m = 0; m < 12; m++) {
        const char* name = dateMonthNames + 3 * m;
        if (lower(s[0]) == lower(name[0]) && lower(s[1]) == lower(name[1]) &&
            lower(s[2]) == lower(name[2]))
            return m + 1;
    }
    return 0;
}

void put2(char* p, int v) {
    // Writes only the last two digits: for example, 123 gives "23".
    p[0] = char('0' + v / 10 % 10);
    p[1] = char('0' + v % 10);
}

}  // namespace

const char* dateFormat = formatBuf;
int dateCentury = 0;

void setDbdate(const char* dbdate, const char* dbcentury) {
    if (dbcentury) {
        // Only the first letter of DBCENTURY counts: c, f, p and r give 3, 2, 1 and 0. Any other
        // letter leaves dateCentury as it was.
        switch (lower(dbcentury[0])) {
            case 'c':
                dateCentury = 3;
                break;
            case 'f':
                dateCentury = 2;
                break;
            case 'p':
                dateCentury = 1;
                break;
            case 'r':
                dateCentury = 0;
                break;
            default:
                break;
        }
    }
    // A null or empty DBDATE is read as "MDY4/".
    const char* s = dbdate && *dbdate ? dbdate : "MDY4/";
    const size_t n = strlen(s);
    char built[formatRoom];
    int len = 0;
    bool ok = n > 3;
    // The separator is the fifth character. For example, "DMY4." gives "dd.mm.yyyy", and "Y2MD"
    // (no fifth character) gives "yy/mm/dd".
    const char sep = n >= 5 ? s[4] : '/';
    bool seenD = false, seenM = false, seenY = false;
    for (size_t i = 0; ok && i < n; i++) {
        const int c = lower(s[i]);
        // Characters other than d, m and y are skipped, and that includes the separator itself.
        if (c != 'd' && c != 'm' && c != 'y')
            continue;
        bool& seen = c == 'd' ? seenD : c == 'm' ? seenM : seenY;
        // An item that appears twice makes the whole text invalid.
        if (seen) {
            ok = false;
            break;
        }
        seen = true;
        int width = 2;
        if (c == 'y') {
            if (i + 1 >= n || (s[i + 1] != '2' && s[i + 1] != '4')) {
                ok = false;
                break;
            }
            // The width digit is used up here, so the loop does not read it again as a character.
            width = s[++i] - '0';
        }
        if (len > 0)
            built[len++] = sep;
        for (int k = 0; k < width; k++)
            built[len++] = char(c);
    }
    // A text without any item would leave no way to show or read a date.
    if (!ok || len == 0) {
        memcpy(formatBuf, defaultFormat, sizeof defaultFormat);
        return;
    }
    memcpy(formatBuf, built, len);
    formatBuf[len] = 0;
}

// The result points to one static struct that the next call overwrites. A NULL_DATE gives all zero
// fields except tm_mday 1.
struct tm* day2tm(int32_t day, int base) {
    static struct tm t;
    memset(&t, 0, sizeof t);
    if (day == NULL_DATE) {
        t.tm_mday = 1;
        return &t;
    }
    const Civil c = civilOf(day);
    t.tm_mday = c.day;
    t.tm_mon = c.month - 1;
    // base is subtracted from the year: base 1900 and year 2150 give tm_year 250.
    t.tm_year = c.year - base;
    t.tm_wday = dateWeekday(day);
    // Counted from 1 January of the same year, so 1 January gives 0.
    t.tm_yday = int(int64_t(day) - (daysFromCivil(c.year, 1, 1) + epochDay));
    return &t;
}

int tm2day(int32_t* out, const struct tm* t, int base) {
    // base is added back, the inverse of day2tm. ymdToDay checks the month, the day and the range.
    return ymdToDay(out, int64_t(t->tm_year) + base, int64_t(t->tm_mon) + 1, t->tm_mday);
}

int tmOk(const struct tm* t) {
    if (t->tm_mon < 0 || t->tm_mon > 11)
        return 0;
    // Checks only the month and the day; tm_year is taken as an offset from 1900 for the leap-year
    // rule.
    return t->tm_mday >= 1 && t->tm_mday <= monthDays(int64_t(t->tm_year) + 1900, t->tm_mon);
}

int mdyToDate(int32_t* out, int month, int day, int year) {
    ymdToDay(out, year, month, day);
    return 0;
}

void dateSetClock(DateClock clock) { clockHook = clock; }

void dateNow(struct timespec* now) {
    if (clockHook)
        clockHook(now);
    else
        clock_gettime(CLOCK_REALTIME, now);
}

int32_t dateSysDate() {
    struct tm t;
    localNow(&t);
    int32_t day;
    tm2day(&day, &t, 1900);
    return day;
}

const char* dateSysTime() {
    static char buf[32];
    struct tm t;
    localNow(&t);
    // Writes the local time as HH:MM:SS into a static buffer that the next call overwrites.
    snprintf(buf, sizeof buf, "%2.2d:%2.2d:%2.2d", t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

int dateYear(int32_t day) { return day == NULL_DATE ? -32768 : civilOf(day).year; }
int dateMonth(int32_t day) { return day == NULL_DATE ? -32768 : civilOf(day).month; }
int dateDay(int32_t day) { return day == NULL_DATE ? -32768 : civilOf(day).day; }

int dateWeekday(int32_t day) {
    if (day == NULL_DATE)
        return -32768;
    // Day 25568 (1 January 1970) gives 4, which is "Thu" in dateDayNames; 0 is Sunday. C's % keeps
    // the sign of the dividend, so negative remainders are moved into 0-6.
    const int w = day % 7;
    return w < 0 ? w + 7 : w;
}

int dateIsLeepYear(int32_t day) { return day == NULL_DATE ? -32768 : isLeap(civilOf(day).year); }

int dateToChar(int32_t day, char* buf, int len) { return dateToChar(day, buf, len, nullptr, 0); }

int dateToChar(int32_t day, char* buf, int len, const char* format, int formatLen) {
    if (!format) {
        format = dateFormat;
        formatLen = int(strlen(dateFormat));
    }
    // With no buffer or no room, nothing is written and 0 is returned.
    if (!buf || len <= 0)
        return 0;
    if (formatLen < 0)
        formatLen = 0;
    // A NULL date shows as blanks over the format's width, cut to len, with a terminator written
    // only when room is left.
    if (day == NULL_DATE) {
        const int n = len < formatLen ? len : formatLen;
        memset(buf, ' ', n);
        if (n < len)
            buf[n] = 0;
        return n;
    }
    // The buffer must hold the whole formatted text; otherwise an empty string is written.
    if (len < formatLen || formatLen == 0) {
        buf[0] = 0;
        return 0;
    }
    const Civil c = civilOf(day);
    char* p = buf;
    // Each branch moves p and i by the same amount, so exactly formatLen characters are written.
    for (int i = 0; i < formatLen;) {
        const int ch = lower(format[i]);
        const int run = ch == 'd' || ch == 'm' || ch == 'y' ? runOf(format, i, formatLen, ch) : 0;
        // A run such as "dddd" takes its first three letters here; the leftover letter is handled
        // on the next pass as a single copied character.
        if (ch == 'd' && run >= 3) {
            memcpy(p, dateDayNames + 3 * dateWeekday(day), 3);
            p += 3, i += 3;
        } else if (ch == 'm' && run >= 3) {
            memcpy(p, dateMonthNames + 3 * (c.month - 1), 3);
            p += 3, i += 3;
        } else if (ch == 'y' && run >= 4) {
            if (c.year < 0 || c.year > 9999) {
                // A year outside 0-9999 does not fit in four digits, so it is shown as "****".
                memset(p, '*', 4);
            } else {
                put2(p, c.year / 100);
                put2(p + 2, c.year % 100);
            }
            p += 4, i += 4;
        } else if (run >= 2) {
            const int v = ch == 'd'   ? c.day
                          : ch == 'm' ? c.month
                                      : (c.year < 0 ? -c.year : c.year) % 100;
            put2(p, v);
            p += 2, i += 2;
        } else {
            *p++ = format[i++];
        }
    }
    // A terminator is added only when len leaves room after the text.
    if (formatLen < len)
        buf[formatLen] = 0;
    return formatLen;
}

int dateYear2ToYear4(int yy) {
    // Example with t = 2150 and yy = 80: y = 2180. Case 1 (past) gives 2080, case 2 (future) gives
    // 2180, and case 3 (closest) gives 2080 because 2180 is 30 above t. Case 0 keeps 2180.
    const int t = currentYear();
    const int y = yy + t / 100 * 100;
    switch (dateCentury) {
        case 1:
            return y > t ? y - 100 : y;
        case 2:
            return y < t ? y + 100 : y;
        case 3: {
            const int d = y - t;
            return d < -50 ? y + 100 : d > 50 ? y - 100 : y;
        }
        default:
            return y;
    }
}

namespace {

struct Piece {
    const char* digits;  // the digits of the piece (a month name: its number)
    int length;
};

// The value of n digits, bounded by valueCap.
int64_t digitValue(const char* s, int n) {
    int64_t v = 0;
    for (int i = 0; i < n; i++) {
        v = v * 10 + (s[i] - '0');
        // Stops once the value passes valueCap and returns one more than the cap, so ymdToDay
        // rejects such a year as not a date.
        if (v > valueCap)
            return valueCap + 1;
    }
    return v;
}

// Two-digit texts for months 1-12, so a month name can be stored as a Piece that points at digits.
const char monthNumbers[] = "010203040506070809101112";

}  // namespace

int charToDate(int32_t* out, const char* text, int len, const char* format) {
    *out = NULL_DATE;
    if (!text || len <= 0)
        return 0;
    // Reads up to len bytes or up to a NUL, then trims blanks at both ends; an all-blank text is a
    // NULL date with result 0.
    int n = int(strnlen(text, size_t(len)));
    while (n > 0 && text[n - 1] == ' ')
        n--;
    int start = 0;
    while (start < n && text[start] == ' ')
        start++;
    if (start == n)
        return 0;

    // The D/M/Y order of the format.
    if (!format)
        format = dateFormat;
    const int fl = int(strlen(format));
    char items[3];
    int itemCount = 0;
    for (int i = 0; i < fl;) {
        const int ch = lower(format[i]);
        const int run = runOf(format, i, fl, ch);
        // Items come from the format: "dd" gives D, "mm" or "mmm" gives M, and "yy" or "yyyy"
        // gives Y. Other runs, such as "ddd", give nothing, and only the first of each item is
        // kept.
        const char item = ch == 'd' && run == 2                 ? 'D'
                          : ch == 'm' && (run == 2 || run == 3) ? 'M'
                          : ch == 'y' && (run == 2 || run == 4) ? 'Y'
                                                                : 0;
        if (item && memchr(items, item, itemCount) == nullptr)
            items[itemCount++] = item;
        i += run > 0 ? run : 1;
    }

    // Cut the text into pieces: digit runs and three-letter month names.
    Piece pieces[3];
    int pieceCount = 0;
    bool tooMany = false;
    for (int i = start; i < n;) {
        int j = i;
        if (isDigit(text[i])) {
            while (j < n && isDigit(text[j]))
                j++;
            if (pieceCount == 3) {
                tooMany = true;
                break;
            }
            pieces[pieceCount++] = {text + i, j - i};
        } else if (isLetter(text[i])) {
            while (j < n && isLetter(text[j]))
                j++;
            // Letter runs that are not three-letter month names, and all other characters, only
            // separate pieces.
            const int m = j - i == 3 ? monthByName(text + i) : 0;
            if (m) {
                if (pieceCount == 3) {
                    tooMany = true;
                    break;
                }
                pieces[pieceCount++] = {monthNumbers + 2 * (m - 1), 2};
            }
        } else {
            j++;
        }
        i = j;
    }

    // Assign the pieces to the items.
    Piece parts[3];  // in the order of items
    bool ok = itemCount == 3 && !tooMany;
    // A single piece must hold all three items: 8 digits when the year is 4 wide, 6 digits when
    // every item is 2 wide. With "mm/dd/yyyy", "03052150" gives month 3, day 5 and year 2150.
    if (ok && pieceCount == 1) {
        const Piece& p = pieces[0];
        ok = p.length == 8 || p.length == 6;
        for (int k = 0, at = 0; ok && k < 3; k++) {
            const int w = items[k] == 'Y' && p.length == 8 ? 4 : 2;
            parts[k] = {p.digits + at, w};
            at += w;
        }
    } else if (ok && pieceCount == 2) {
        // With two pieces, the piece that holds two items always contains the year. It is the
        // first piece when the year is the first item and the second piece otherwise. That piece
        // must have 6 digits when the year is 4 wide, or 4 when it is 2 wide.
        const bool yearFirst = items[0] == 'Y';
        const Piece& both = yearFirst ? pieces[0] : pieces[1];
        const int first = yearFirst ? 0 : 1;  // the first item the joined piece holds
        parts[yearFirst ? 2 : 0] = yearFirst ? pieces[1] : pieces[0];
        ok = both.length == 6 || both.length == 4;
        const int yearWidth = both.length == 6 ? 4 : 2;
        for (int k = first, at = 0; ok && k < first + 2; k++) {
            const int w = items[k] == 'Y' ? yearWidth : 2;
            parts[k] = {both.digits + at, w};
            at += w;
        }
    } else if (ok && pieceCount == 3) {
        for (int k = 0; k < 3; k++)
            parts[k] = pieces[k];
    } else {
        ok = false;
    }

    if (!ok) {
        // Only the exact lowercase text "today" is accepted once the pieces fail to match.
        if (n - start == 5 && memcmp(text + start, "today", 5) == 0) {
            *out = dateSysDate();
            return 0;
        }
        return errNotDate;
    }

    int64_t d = 0, m = 0, y = 0;
    for (int k = 0; k < 3; k++) {
        const int64_t v = digitValue(parts[k].digits, parts[k].length);
        if (items[k] == 'D')
            d = v;
        else if (items[k] == 'M')
            m = v;
        else
            y = parts[k].length <= 2 ? dateYear2ToYear4(int(v)) : v;
    }
    return ymdToDay(out, y, m, d);
}

int isDate(const char* text, int len, const char* format) {
    // An empty or all-blank text counts as a date here and returns 0.
    if (emptyString(text, len))
        return 0;
    int32_t day;
    return charToDate(&day, text, len, format);
}

// Returns the two-digit month number ("03" for "mar" or "March") in a static buffer, or null when
// the first three characters are not all letters or not a month name.
const char* getMon(const char* text) {
    static char buf[3];
    if (!text || !isLetter(text[0]) || !isLetter(text[1]) || !isLetter(text[2]))
        return nullptr;
    const int m = monthByName(text);
    if (!m)
        return nullptr;
    memcpy(buf, monthNumbers + 2 * (m - 1), 2);
    buf[2] = 0;
    return buf;
}

int emptyString(const char* text, int len) {
    if (len <= 0 || !text)
        return 1;
    // Checking stops at len or at a NUL, whichever comes first; a null text or a len of 0 or less
    // counts as empty.
    for (int i = 0; i < len && text[i]; i++)
        if (text[i] != ' ')
            return 0;
    return 1;
}

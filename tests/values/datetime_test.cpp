// DATETIME and INTERVAL: layout, text input and output, EXTEND, CURRENT,
// UNITS, comparison and arithmetic.
#include "values/datetime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "values/date.h"

namespace {

// Qualifier word of (leading precision, first unit, last unit).
constexpr int Q(int lp, int first, int last) { return qualDtMake(lp + last - first, first, last); }

// Q adds the span last - first to the leading precision before passing it as qualDtMake's first
// argument, so callers state only the leading field's digits. StoredLayout pins the words these
// produce.
constexpr int YEAR_TO_DAY = Q(4, DU_YEAR, DU_DAY);
constexpr int YEAR_TO_SECOND = Q(4, DU_YEAR, DU_SECOND);
constexpr int YEAR_TO_FRACTION3 = Q(4, DU_YEAR, DU_FRACTION3);
constexpr int HOUR_TO_MINUTE = Q(2, DU_HOUR, DU_MINUTE);

// These are mutable globals that pinnedClock reads on each call, so a test can move the clock
// after SetUp and the next read sees the new time, as MissingLeadingFieldsComeFromToday does.
time_t pinnedNow = 0;
long pinnedNanos = 0;

void pinnedClock(struct timespec* ts) {
    ts->tv_sec = pinnedNow;
    ts->tv_nsec = pinnedNanos;
}

class DatetimeTest : public ::testing::Test {
protected:
    // The same reset as for DATE, plus the nanoseconds. The century rule R also decides two-digit
    // years in DATETIME text.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        pinnedNow = 1781524800;  // 2026-06-15 12:00:00 UTC
        pinnedNanos = 0;
        dateSetClock(pinnedClock);
        setDbdate("MDY4/", "R");
    }
    void TearDown() override { dateSetClock(nullptr); }

    // The qualifier is set on the value before parsing, since the parser is handed only the text
    // and the target. The expected status defaults to 0 so error cases can reuse the helper; a
    // mismatch is reported with the text, and the value is returned anyway.
    static Datetime dt(int qual, const char* text, int expectStatus = 0) {
        Datetime v;
        v.qual = uint16_t(qual);
        EXPECT_EQ(datetimeCvAsc(text, unsigned(strlen(text)), &v), expectStatus) << text;
        return v;
    }
    static Interval iv(int qual, const char* text, int expectStatus = 0) {
        Interval v;
        v.qual = uint16_t(qual);
        EXPECT_EQ(intervalCvAsc(text, unsigned(strlen(text)), &v), expectStatus) << text;
        return v;
    }
    // The string is built from the returned count because the output need not be terminated. A
    // NULL value or a buffer too small returns 0, giving "".
    static std::string str(const Datetime& v) {
        char buf[64];
        return std::string(buf, datetimeToChar(buf, sizeof buf, &v));
    }
    static std::string str(const Interval& v) {
        char buf[64];
        return std::string(buf, intervalToChar(buf, sizeof buf, &v));
    }
    // The decimal's digits are base-100 pairs, so copying count entries shows each stored unit,
    // for example 19 and 99 for 1999.
    static std::vector<int> pairs(const decimal& d) {
        return std::vector<int>(d.digits, d.digits + d.count);
    }
};

// A DATETIME is held as a decimal with one pair per unit and two pairs for the year. The exponent
// counts the pairs before the point, always up to SECOND whatever the last unit is. Year (2),
// month, day, hour, minute and second make 7 for both YEAR TO FRACTION3 and YEAR TO DAY, and the
// fraction .123 fills pairs 12 and 30.
TEST_F(DatetimeTest, StoredLayout) {
    EXPECT_EQ(YEAR_TO_SECOND, 0x0E0A);
    EXPECT_EQ(YEAR_TO_FRACTION3, 0x110D);
    EXPECT_EQ(YEAR_TO_DAY, 0x0804);
    EXPECT_EQ(Q(8, DU_DAY, DU_SECOND), 0x0E4A);

    Datetime a = dt(YEAR_TO_FRACTION3, "1999-03-07 10:30:15.123");
    EXPECT_EQ(a.dec.exponent, 7);
    EXPECT_EQ(a.dec.sign, DEC_POS);
    EXPECT_EQ(pairs(a.dec), (std::vector<int>{19, 99, 3, 7, 10, 30, 15, 12, 30}));

    Datetime d = dt(YEAR_TO_DAY, "1999-03-07");
    EXPECT_EQ(d.dec.exponent, 7);
    EXPECT_EQ(pairs(d.dec), (std::vector<int>{19, 99, 3, 7}));

    // Leading zero pairs are kept; the units place is SECOND.
    Interval i = iv(Q(3, DU_DAY, DU_HOUR), "5 03");
    // DAY(3) needs two pairs, so day 5 is stored as 0 and 5. With hour, minute and second after it
    // the exponent is 2 + 3 = 5, though only three pairs are stored.
    EXPECT_EQ(i.dec.exponent, 5);
    EXPECT_EQ(pairs(i.dec), (std::vector<int>{0, 5, 3}));

    Interval neg = iv(Q(2, DU_HOUR, DU_MINUTE), "-0:00");
    EXPECT_EQ(neg.dec.sign, DEC_POS);  // a zero never carries the negative sign
    EXPECT_EQ(iv(Q(2, DU_HOUR, DU_MINUTE), "-1:00").dec.sign, DEC_NEG);
}

// Datetimes print zero-padded, with the fraction filled to the qualifier's digits (.5 becomes
// .500, none becomes .00) and outer blanks dropped. Intervals right-align the leading field in its
// precision plus one place for a sign: DAY(3) value 5 prints as three blanks then 5. A leading
// field may pass its usual range, as 30 hours or 40000 months.
TEST_F(DatetimeTest, TextRoundTrips) {
    struct Case {
        bool interval;
        int qual;
        const char* text;
        const char* shown;
    } cases[] = {
        {false, YEAR_TO_DAY, "1999-03-07", "1999-03-07"},
        {false, Q(2, DU_HOUR, DU_FRACTION3), "10:30:15.123", "10:30:15.123"},
        {false, YEAR_TO_SECOND, "  1999-12-31 23:59:59  ", "1999-12-31 23:59:59"},
        {false, Q(4, DU_YEAR, DU_FRACTION5), "2000-02-29 00:00:00.00001",
         "2000-02-29 00:00:00.00001"},
        {false, Q(4, DU_YEAR, DU_FRACTION2), "1999-03-07 10:30:15", "1999-03-07 10:30:15.00"},
        {false, Q(4, DU_YEAR, DU_FRACTION3), "1999-03-07 10:30:15.5", "1999-03-07 10:30:15.500"},
        {false, Q(2, DU_MONTH, DU_HOUR), "12-25 07", "12-25 07"},
        {false, Q(2, DU_SECOND, DU_FRACTION1), "05.7", "05.7"},
        {false, Q(4, DU_YEAR, DU_YEAR), "0099", "0099"},
        {true, Q(3, DU_DAY, DU_HOUR), "5 03", "   5 03"},
        {true, Q(3, DU_DAY, DU_HOUR), "-5 03", "  -5 03"},
        {true, Q(9, DU_DAY, DU_FRACTION3), "123456789 23:59:59.999", " 123456789 23:59:59.999"},
        {true, Q(2, DU_HOUR, DU_MINUTE), "30:00", " 30:00"},
        {true, Q(4, DU_YEAR, DU_MONTH), "-12-11", "  -12-11"},
        {true, Q(5, DU_MONTH, DU_MONTH), "40000", " 40000"},
        {true, Q(8, DU_SECOND, DU_FRACTION2), "12345678.99", " 12345678.99"},
        {true, Q(2, DU_MINUTE, DU_SECOND), "  -7:05 ", " -7:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.interval)
            EXPECT_EQ(str(iv(c.qual, c.text)), c.shown);
        else
            EXPECT_EQ(str(dt(c.qual, c.text)), c.shown);
    }
}

// Separators are not matched against the qualifier: any non-digit between fields is accepted, so
// "1999/03/07" and "10:30x5" parse. A field with no digits reads as 0, so "10:30:" is a valid
// interval with 0 seconds. Fields after the first keep their ranges and two-digit widths even when
// the value fits ("10:0005", "1999-003-07"). An interval's leading field may not pass its
// precision ("1000 10" for DAY(3)).
TEST_F(DatetimeTest, TextErrors) {
    struct Case {
        bool interval;
        int qual;
        const char* text;
        int status;
    } cases[] = {
        {false, YEAR_TO_DAY, "1999/03/07", 0},  // another separator before a digit
        {false, YEAR_TO_DAY, "1999-03x", -1262},
        {false, YEAR_TO_DAY, "1999-03-", -1263},  // no digits read as 0: day 0
        {false, YEAR_TO_DAY, "1999-03", -1262},   // the text ends where a unit belongs
        {false, YEAR_TO_DAY, "1999", -1262},
        {false, YEAR_TO_DAY, "-1999-03-07", -1262},  // a DATETIME has no sign
        {false, YEAR_TO_DAY, "1999-03-07 x", -1264},
        {false, YEAR_TO_DAY, "1999-03-07x", -1264},
        {false, YEAR_TO_DAY, "1999-02-29", -1263},
        {false, YEAR_TO_DAY, "1999-13-01", -1263},
        {false, YEAR_TO_DAY, "1999-00-01", -1263},
        {false, YEAR_TO_DAY, "12345-01-01", -1263},
        {false, YEAR_TO_DAY, "99999999999999999999999-01-01", -1263},
        {false, YEAR_TO_DAY, "1999-003-07", -1263},
        {false, Q(2, DU_HOUR, DU_SECOND), "10:30x", -1262},
        {false, Q(2, DU_HOUR, DU_SECOND), "10:30x5", 0},
        {false, HOUR_TO_MINUTE, "10:75", -1263},
        {false, HOUR_TO_MINUTE, "24:00", -1263},
        {false, HOUR_TO_MINUTE, "10:0005", -1263},
        {true, HOUR_TO_MINUTE, "10:75", -1263},
        {true, Q(3, DU_DAY, DU_HOUR), "12345 10", -1263},
        {true, Q(3, DU_DAY, DU_HOUR), "1000 10", -1263},
        {true, Q(3, DU_DAY, DU_HOUR), "999 24", -1263},
        {true, Q(3, DU_DAY, DU_HOUR), "5 3 1", -1264},
        {true, Q(2, DU_HOUR, DU_FRACTION3), "10:30:15.1234", -1264},
        {true, Q(2, DU_HOUR, DU_SECOND), "10:30", -1262},
        {true, Q(2, DU_HOUR, DU_SECOND), "10:30:", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        decimal after;
        if (c.interval) {
            after = iv(c.qual, c.text, c.status).dec;
        } else {
            after = dt(c.qual, c.text, c.status).dec;
        }
        // A failed parse leaves the sign DEC_NULL, so the value reads as NULL.
        if (c.status) {
            EXPECT_EQ(after.sign, DEC_NULL);
        }
    }
}

TEST_F(DatetimeTest, TextEdges) {
    // Blank text is NULL without an error; a NULL value shows as nothing.
    Datetime blank = dt(YEAR_TO_DAY, "    ");
    EXPECT_TRUE(datetimeIsNull(&blank));
    EXPECT_EQ(str(blank), "");
    Interval blankInterval = iv(HOUR_TO_MINUTE, "");
    EXPECT_TRUE(intervalIsNull(&blankInterval));

    // Two-digit years follow the century rule; four digits stand as written.
    EXPECT_EQ(str(dt(YEAR_TO_DAY, "99-12-31")), "2099-12-31");
    EXPECT_EQ(str(dt(YEAR_TO_DAY, "0099-12-31")), "0099-12-31");
    setDbdate(nullptr, "C");
    EXPECT_EQ(str(dt(YEAR_TO_DAY, "99-12-31")), "1999-12-31");

    // A text is cut to 29 characters before it is read.
    const char* longText = "1999-03-07 10:30:15.12345    x";  // x is the 30th
    // The 25 characters of the value plus four blanks make 29, so the cut drops only the x, which
    // would otherwise be trailing text.
    ASSERT_EQ(strlen(longText), 30u);
    EXPECT_EQ(str(dt(Q(4, DU_YEAR, DU_FRACTION5), longText)), "1999-03-07 10:30:15.12345");

    // The parser stops at the given length: nothing after it is read.
    const char text[] = {'1', '9', '9', '9', '-'};
    Datetime v;
    v.qual = YEAR_TO_DAY;
    // Five bytes with no terminator stop right after "1999-", where the month belongs, and give
    // the same status as "1999-03" at length 7. At length 10, the trailing "99" is never seen.
    EXPECT_EQ(datetimeCvAsc(text, sizeof text, &v), -1262);
    EXPECT_EQ(datetimeCvAsc("1999-03-07", 7, &v), -1262);
    EXPECT_EQ(datetimeCvAsc("1999-03-0799", 10, &v), 0);
    EXPECT_EQ(str(v), "1999-03-07");

    // Too narrow a buffer: nothing is written.
    char buf[32];
    memset(buf, 'x', sizeof buf);
    v = dt(YEAR_TO_SECOND, "1999-03-07 10:30:15");
    // The text is 19 characters. With 18 bytes nothing is written (buf[0] stays 'x') and 0 is
    // returned; exactly 19 bytes is enough, so no terminator is needed.
    EXPECT_EQ(datetimeToChar(buf, 18, &v), 0);
    EXPECT_EQ(buf[0], 'x');
    EXPECT_EQ(datetimeToChar(buf, 19, &v), 19);
    EXPECT_EQ(buf[0], '1');
}

// Units before the qualifier's first come from the current date. "02-29" as MONTH TO DAY is
// checked against 2026 and fails, then passes once pinnedNow moves to 2028, with no reset because
// pinnedClock reads it on each call. Extending HOUR TO MINUTE to YEAR TO SECOND fills the date
// from today and the seconds with zeros, and datetimeToDate also takes its day from today.
TEST_F(DatetimeTest, MissingLeadingFieldsComeFromToday) {
    // 2026 is not a leap year, 2028 is.
    dt(Q(2, DU_MONTH, DU_DAY), "02-29", -1263);
    pinnedNow = 1835438400;  // 2028-02-29 12:00 UTC
    EXPECT_EQ(str(dt(Q(2, DU_MONTH, DU_DAY), "02-29")), "02-29");

    Datetime hm = dt(HOUR_TO_MINUTE, "10:30");
    Datetime full;
    full.qual = YEAR_TO_SECOND;
    EXPECT_EQ(datetimeAssign(&full, &hm), 0);
    EXPECT_EQ(str(full), "2028-02-29 10:30:00");

    int32_t day;
    EXPECT_EQ(datetimeToDate(day, &hm), 0);
    EXPECT_EQ(dateYear(day), 2028);
    EXPECT_EQ(dateMonth(day), 2);
    EXPECT_EQ(dateDay(day), 29);
}

// Widening appends zero units. Narrowing drops units at either end without rounding (.123 to
// FRACTION1 gives .1). New leading units come from today: MONTH TO DAY gains year 2026, and DAY TO
// HOUR gains month 06.
TEST_F(DatetimeTest, ExtendBetweenQualifiers) {
    struct Case {
        int from;
        const char* text;
        int to;
        const char* shown;
    } cases[] = {
        {YEAR_TO_DAY, "1999-03-07", YEAR_TO_SECOND, "1999-03-07 00:00:00"},
        {YEAR_TO_FRACTION3, "1999-03-07 10:30:15.123", Q(2, DU_HOUR, DU_SECOND), "10:30:15"},
        {YEAR_TO_FRACTION3, "1999-03-07 10:30:15.123", Q(4, DU_YEAR, DU_FRACTION1),
         "1999-03-07 10:30:15.1"},
        {Q(2, DU_MONTH, DU_DAY), "12-25", YEAR_TO_DAY, "2026-12-25"},
        {Q(2, DU_DAY, DU_HOUR), "25 10", Q(2, DU_MONTH, DU_HOUR), "06-25 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Datetime from = dt(c.from, c.text);
        Datetime to;
        to.qual = uint16_t(c.to);
        EXPECT_EQ(datetimeAssign(&to, &from), 0);
        EXPECT_EQ(str(to), c.shown);
        // Assigning onto itself works too.
        Datetime copy = from;
        EXPECT_EQ(datetimeAssign(&copy, &copy), 0);
        EXPECT_EQ(str(copy), str(from));
    }
}

// A DATE becomes midnight of that day, and converting back gives the same day number. NULL_DATE
// becomes a NULL DATETIME with status 0 and converts back to NULL_DATE. intervalCvDate takes the
// date's year and month. DAY TO SECOND takes the DATE day number of the date part, so 1900-01-02
// gives 2.
TEST_F(DatetimeTest, DateConversions) {
    int32_t xmas;
    EXPECT_EQ(mdyToDate(&xmas, 12, 25, 1999), 0);
    Datetime d;
    d.qual = YEAR_TO_SECOND;
    EXPECT_EQ(datetimeCvDate(xmas, &d), 0);
    EXPECT_EQ(str(d), "1999-12-25 00:00:00");
    int32_t back;
    EXPECT_EQ(datetimeToDate(back, &d), 0);
    EXPECT_EQ(back, xmas);
    EXPECT_EQ(datetimeCvDate(NULL_DATE, &d), 0);
    EXPECT_TRUE(datetimeIsNull(&d));
    EXPECT_EQ(datetimeToDate(back, &d), 0);
    EXPECT_EQ(back, NULL_DATE);
    // A date whose year has five digits does not fit YEAR TO DAY.
    int32_t far;
    EXPECT_EQ(mdyToDate(&far, 1, 1, 10000), 0);
    d.qual = YEAR_TO_DAY;
    EXPECT_EQ(datetimeCvDate(far, &d), -1263);
    EXPECT_TRUE(datetimeIsNull(&d));

    Interval ym;
    ym.qual = uint16_t(Q(4, DU_YEAR, DU_MONTH));
    EXPECT_EQ(intervalCvDate(xmas, &ym), 0);
    EXPECT_EQ(str(ym), " 1999-12");

    // DATETIME to INTERVAL: a day number and the time, or year and month.
    Datetime t = dt(YEAR_TO_SECOND, "1900-01-02 03:04:05");
    Interval dts;
    dts.qual = uint16_t(Q(8, DU_DAY, DU_SECOND));
    EXPECT_EQ(datetimeToInterval(&dts, &t), 0);
    EXPECT_EQ(str(dts), "        2 03:04:05");
    EXPECT_EQ(datetimeToInterval(&ym, &t), 0);
    EXPECT_EQ(str(ym), " 1900-00");
}

// Nanoseconds are truncated, not rounded: 999999999 shows as .999 instead of carrying to 13:00:00.
// Offsets of 30 and 45 minutes move the minutes, and Chatham, 12:45 ahead here, moves the date to
// 06-16. Qualifier 0 gives YEAR TO FRACTION3. The HOUR TO FRACTION5 call still runs in Chatham,
// the last zone the loop set.
TEST_F(DatetimeTest, CurrentReadsTheClockOnceInLocalTime) {
    pinnedNow = 1781524800 + 3599;  // 12:59:59.999 UTC
    pinnedNanos = 999999999;
    struct Case {
        const char* tz;
        const char* shown;
    } cases[] = {
        {"UTC", "2026-06-15 12:59:59.999"},
        {"Asia/Kolkata", "2026-06-15 18:29:59.999"},
        {"Asia/Kathmandu", "2026-06-15 18:44:59.999"},
        {"America/St_Johns", "2026-06-15 10:29:59.999"},
        {"Pacific/Chatham", "2026-06-16 01:44:59.999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        setenv("TZ", c.tz, 1);
        tzset();
        EXPECT_EQ(str(*datetimeCurrent(0)), c.shown);
    }
    Datetime* hm = datetimeCurrent(Q(2, DU_HOUR, DU_FRACTION5));
    EXPECT_EQ(hm->qual, Q(2, DU_HOUR, DU_FRACTION5));
    EXPECT_EQ(str(*hm), "01:44:59.99999");
    EXPECT_EQ(datetimeCurrent(0)->qual, 0x110D);
}

TEST_F(DatetimeTest, Units) {
    decimal n{};
    // Exponent 1 puts the first pair, 5, before the point and 50 after it, giving 5.5.
    n.exponent = 1, n.sign = DEC_POS, n.count = 2, n.digits[0] = 5, n.digits[1] = 50;  // 5.5
    int status = 1;
    Interval* u = intervalUnits(&n, Q(5, DU_DAY, DU_DAY), &status);
    EXPECT_EQ(status, 0);
    // For a whole-unit qualifier the fraction is dropped: 5.5 as DAY(5) prints 5 in a field of 5
    // plus a sign place, and 5.5 as HOUR(3) TO SECOND gives 5:00:00.
    EXPECT_EQ(str(*u), "     5");
    u = intervalUnits(&n, Q(3, DU_HOUR, DU_SECOND), &status);
    EXPECT_EQ(str(*u), "   5:00:00");
    // FRACTION: the number is seconds of SECOND(8) TO FRACTION(n).
    u = intervalUnits(&n, Q(1, DU_FRACTION3, DU_FRACTION3), &status);
    EXPECT_EQ(status, 0);
    // The result takes SECOND(8) TO FRACTION3 instead of the given qualifier, so 5.5 keeps its
    // fraction as 5.500.
    EXPECT_EQ(u->qual, Q(8, DU_SECOND, DU_FRACTION3));
    EXPECT_EQ(str(*u), "        5.500");
    // Negative numbers give negative intervals.
    n.sign = DEC_NEG;
    u = intervalUnits(&n, Q(5, DU_DAY, DU_DAY), &status);
    EXPECT_EQ(str(*u), "    -5");
    // A number beyond the leading precision is an error, not its low digits.
    n = decimal{};
    // Pairs 12, 34 and 56 with exponent 3 make 123456, six digits against DAY(5). Exponent 10 adds
    // 14 zero digits after them. status starts at 1, so each call proves status is written;
    // decNull gives NULL with status 0.
    n.exponent = 3, n.sign = DEC_POS, n.count = 3, n.digits[0] = 12, n.digits[1] = 34,
    n.digits[2] = 56;
    u = intervalUnits(&n, Q(5, DU_DAY, DU_DAY), &status);
    EXPECT_EQ(status, -1263);
    EXPECT_TRUE(intervalIsNull(u));
    n.exponent = 10;  // beyond INTEGER
    u = intervalUnits(&n, Q(9, DU_DAY, DU_DAY), &status);
    EXPECT_EQ(status, -1263);
    EXPECT_TRUE(intervalIsNull(u));
    u = intervalUnits(&decNull, Q(5, DU_DAY, DU_DAY), &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(intervalIsNull(u));
}

// tmCmp0 brings both operands to a common qualifier, filling missing leading units from today, so
// 10:30 equals 2026-06-15 10:30:00, and YEAR TO DAY gains 00:00:00 against b. A NULL on either
// side compares as 0. intervalCmp normalises first, so 30 hours equals 1 day 6 hours, and signed
// values order as on a number line.
TEST_F(DatetimeTest, Comparison) {
    Datetime a = dt(YEAR_TO_DAY, "1999-03-07");
    Datetime b = dt(YEAR_TO_SECOND, "1999-03-07 00:00:01");
    Datetime c = dt(YEAR_TO_DAY, "1999-03-08");
    Datetime null = dt(YEAR_TO_DAY, "");
    EXPECT_LT(tmCmp0(&a, &b), 0);
    EXPECT_GT(tmCmp0(&b, &a), 0);
    EXPECT_LT(tmCmp0(&a, &c), 0);
    EXPECT_GT(tmCmp0(&c, &a), 0);
    EXPECT_EQ(tmCmp0(&a, &a), 0);
    EXPECT_EQ(tmCmp0(&a, &null), 0);
    EXPECT_EQ(tmCmp0(&null, &a), 0);
    // Today is 2026-06-15: an HOUR TO MINUTE value is today at that time.
    Datetime hm = dt(HOUR_TO_MINUTE, "10:30");
    Datetime today = dt(YEAR_TO_SECOND, "2026-06-15 10:30:00");
    EXPECT_EQ(tmCmp0(&hm, &today), 0);
    EXPECT_LT(tmCmp0(&a, &hm), 0);

    const int hms = Q(3, DU_HOUR, DU_SECOND);
    Interval i30 = iv(HOUR_TO_MINUTE, "30:00");
    Interval d1h6 = iv(Q(2, DU_DAY, DU_HOUR), "1 06");
    Interval m5 = iv(hms, "-5:00:00");
    Interval m3 = iv(hms, "-3:00:00");
    Interval p1 = iv(hms, "1:00:00");
    EXPECT_EQ(intervalCmp(&i30, &d1h6), 0);  // compared normalised
    EXPECT_LT(intervalCmp(&m5, &m3), 0);
    EXPECT_GT(intervalCmp(&m3, &m5), 0);
    EXPECT_LT(intervalCmp(&m3, &p1), 0);
    EXPECT_GT(intervalCmp(&p1, &m5), 0);
    Interval inull = iv(hms, "");
    EXPECT_EQ(intervalCmp(&inull, &p1), 0);
}

// The first argument picks the operation: 0 adds, 1 subtracts and 2 gives NULL with status 0.
// Month and year steps keep the day number and fail when that day does not exist, while day, hour
// and second steps carry across months and years. For example, 200 days before 1850-06-15 is 15
// days to May 31, then 31, 30, 31, 28, 31 and 31 more, then 3, ending on 1849-11-27.
TEST_F(DatetimeTest, DatetimePlusInterval) {
    struct Case {
        int op;
        const char* dt;
        int ivQual;
        const char* iv;
        int status;
        const char* shown;
    } cases[] = {
        {0, "1999-01-31 00:00:00", Q(2, DU_MONTH, DU_MONTH), "1", -1267, ""},
        {0, "1999-01-31 00:00:00", Q(2, DU_DAY, DU_DAY), "1", 0, "1999-02-01 00:00:00"},
        {1, "2000-03-31 00:00:00", Q(2, DU_MONTH, DU_MONTH), "1", -1267, ""},
        {1, "2000-03-29 00:00:00", Q(2, DU_MONTH, DU_MONTH), "1", 0, "2000-02-29 00:00:00"},
        {0, "2000-02-29 00:00:00", Q(4, DU_YEAR, DU_MONTH), "1-00", -1267, ""},
        {0, "1999-12-31 23:59:59", Q(2, DU_SECOND, DU_SECOND), "1", 0, "2000-01-01 00:00:00"},
        {1, "1900-01-01 00:00:00", Q(2, DU_HOUR, DU_HOUR), "1", 0, "1899-12-31 23:00:00"},
        {0, "1850-06-15 12:00:00", Q(3, DU_DAY, DU_DAY), "-200", 0, "1849-11-27 12:00:00"},
        {0, "9999-12-31 23:59:59", Q(2, DU_SECOND, DU_SECOND), "1", -1263, ""},
        {1, "0000-01-01 00:00:00", Q(2, DU_DAY, DU_DAY), "1", -1263, ""},
        {0, "1999-03-07 10:00:00", Q(2, DU_HOUR, DU_MINUTE), "30:00", 0, "1999-03-08 16:00:00"},
        {2, "1999-03-07 10:00:00", Q(2, DU_HOUR, DU_MINUTE), "30:00", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.op << " " << c.dt << " " << c.iv);
        Datetime d = dt(YEAR_TO_SECOND, c.dt);
        Interval i = iv(c.ivQual, c.iv);
        Datetime out;
        EXPECT_EQ(datetimeAddInterval(c.op, &out, &d, &i), c.status);
        // out starts unset, yet it always comes back with the DATETIME's qualifier, even on error
        // or op 2.
        EXPECT_EQ(out.qual, YEAR_TO_SECOND);
        EXPECT_EQ(str(out), c.shown);
        // The result may be the DATETIME operand itself.
        EXPECT_EQ(datetimeAddInterval(c.op, &d, &d, &i), c.status);
        EXPECT_EQ(str(d), c.shown);
    }
    // The result keeps the DATETIME's units.
    Datetime d = dt(YEAR_TO_DAY, "1999-03-07");
    Interval h = iv(Q(2, DU_HOUR, DU_HOUR), "25");
    Datetime out;
    // 25 hours carries one day, and the remaining hour is dropped because YEAR TO DAY has no HOUR.
    EXPECT_EQ(datetimeAddInterval(0, &out, &d, &h), 0);
    EXPECT_EQ(str(out), "1999-03-08");
}

// A first argument of 1 gives the difference and 0 gives a NULL interval. The result's qualifier
// follows the operands: DAY(8) for YEAR TO DAY, DAY(8) TO SECOND for YEAR TO SECOND, DAY(4) for
// MONTH TO DAY. 1999-03 minus 1997-05 is 22 months, shown as 1-10. "03-01" minus "02-01" is 28
// because both take the year 2026, which has no February 29.
TEST_F(DatetimeTest, DatetimeMinusDatetime) {
    struct Case {
        int qual;
        const char* a;
        const char* b;
        int resultQual;
        const char* shown;
    } cases[] = {
        {YEAR_TO_DAY, "1999-03-01", "1999-02-01", Q(8, DU_DAY, DU_DAY), "       28"},
        {YEAR_TO_DAY, "1999-02-01", "1999-03-01", Q(8, DU_DAY, DU_DAY), "      -28"},
        {YEAR_TO_SECOND, "2000-01-01 00:00:00", "1999-12-31 23:59:59", Q(8, DU_DAY, DU_SECOND),
         "        0 00:00:01"},
        {Q(4, DU_YEAR, DU_MONTH), "1999-03", "1997-05", Q(4, DU_YEAR, DU_MONTH), "    1-10"},
        {Q(2, DU_MONTH, DU_DAY), "03-01", "02-01", Q(4, DU_DAY, DU_DAY), "   28"},
        {Q(2, DU_MONTH, DU_MONTH), "03", "11", Q(2, DU_MONTH, DU_MONTH), " -8"},
        {HOUR_TO_MINUTE, "01:00", "23:30", Q(2, DU_HOUR, DU_MINUTE), "-22:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " - " << c.b);
        Datetime a = dt(c.qual, c.a), b = dt(c.qual, c.b);
        Interval out;
        EXPECT_EQ(datetimeSubDatetime(1, &a, &b, &out), 0);
        EXPECT_EQ(out.qual, c.resultQual);
        EXPECT_EQ(str(out), c.shown);
        EXPECT_EQ(datetimeSubDatetime(0, &a, &b, &out), 0);
        EXPECT_TRUE(intervalIsNull(&out));
    }
    // The right operand is taken in the left one's qualifier.
    Datetime a = dt(HOUR_TO_MINUTE, "10:00");
    Datetime b = dt(YEAR_TO_SECOND, "1999-01-01 08:30:59");
    Interval out;
    EXPECT_EQ(datetimeSubDatetime(1, &a, &b, &out), 0);
    // b is brought to HOUR TO MINUTE as 08:30, its 59 seconds dropped rather than rounded, so
    // 10:00 minus 08:30 gives 1:30.
    EXPECT_EQ(str(out), "  1:30");
}

// Each result takes a's qualifier, and b is first converted into it. DAY TO HOUR "1 01" becomes 25
// hours, so 1:15 gives 26:15. A sum past HOUR(2), 99 + 1 = 100 hours, fails. Year-month values
// count in months: 23 + 13 = 36 gives 3-00, and 12 - 13 = -1 gives -0-01. op 2 gives NULL.
TEST_F(DatetimeTest, IntervalPlusInterval) {
    const int hm = HOUR_TO_MINUTE;
    Interval thirty = iv(hm, "30:00");
    Interval zero = iv(hm, "0:00");
    Interval out;
    EXPECT_EQ(intervalAddInterval(0, &thirty, &zero, &out), 0);
    EXPECT_EQ(str(out), " 30:00");

    struct Case {
        int op;
        int qa;
        const char* a;
        int qb;
        const char* b;
        int status;
        const char* shown;
    } cases[] = {
        {0, hm, "30:00", hm, "30:00", 0, " 60:00"},
        {1, hm, "30:00", hm, "30:30", 0, " -0:30"},
        {1, hm, "1:00", hm, "30:00", 0, "-29:00"},
        {0, hm, "-1:00", hm, "-1:30", 0, " -2:30"},
        {0, hm, "1:15", Q(3, DU_HOUR, DU_SECOND), "0:44:59", 0, "  1:59"},  // b's seconds are cut
        {0, hm, "1:15", Q(2, DU_DAY, DU_HOUR), "1 01", 0, " 26:15"},
        {0, hm, "99:00", hm, "1:00", -1263, ""},
        {0, Q(4, DU_YEAR, DU_MONTH), "1-11", Q(2, DU_MONTH, DU_MONTH), "13", 0, "    3-00"},
        {1, Q(4, DU_YEAR, DU_MONTH), "1-00", Q(2, DU_MONTH, DU_MONTH), "13", 0, "   -0-01"},
        {0, hm, "1:00", Q(4, DU_YEAR, DU_MONTH), "1-00", 0, "  1:00"},  // year-month drops out
        {2, hm, "1:00", hm, "1:00", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " op" << c.op << " " << c.b);
        Interval a = iv(c.qa, c.a), b = iv(c.qb, c.b);
        EXPECT_EQ(intervalAddInterval(c.op, &a, &b, &out), c.status);
        EXPECT_EQ(out.qual, c.qa);
        EXPECT_EQ(str(out), c.shown);
    }
}

// Multiplying widens the leading precision to 5, while dividing keeps the qualifier. For example,
// 10:30 is 630 minutes, and times 1.5 that is 945 minutes, or 15:45. Division truncates toward
// zero: one hour over 7 is 514.2857... seconds, shown as 8:34.28571. Likewise, 18 months over 4
// gives 4 months, or -4 for -1-06, and 18 times 1.5 is 27 months, shown as 2-03. Dividing by 0
// fails and leaves the qualifier; on overflow DAY(9) keeps precision 9.
TEST_F(DatetimeTest, IntervalTimesNumber) {
    struct Case {
        bool divide;
        int qual;
        const char* text;
        double x;
        int status;
        int resultQual;
        const char* shown;
    } cases[] = {
        {false, HOUR_TO_MINUTE, "10:30", 2, 0, Q(5, DU_HOUR, DU_MINUTE), "    21:00"},
        {false, HOUR_TO_MINUTE, "10:30", 1.5, 0, Q(5, DU_HOUR, DU_MINUTE), "    15:45"},
        {false, HOUR_TO_MINUTE, "10:30", -2, 0, Q(5, DU_HOUR, DU_MINUTE), "   -21:00"},
        {false, HOUR_TO_MINUTE, "-10:30", -2, 0, Q(5, DU_HOUR, DU_MINUTE), "    21:00"},
        {false, Q(9, DU_DAY, DU_DAY), "500000000", 2, -1263, Q(9, DU_DAY, DU_DAY), ""},
        {false, Q(2, DU_HOUR, DU_FRACTION3), "0:00:01.000", 1e300, -1263,
         Q(5, DU_HOUR, DU_FRACTION3), ""},
        {true, Q(2, DU_HOUR, DU_FRACTION5), "1:00:00.00000", 7, 0, Q(2, DU_HOUR, DU_FRACTION5),
         "  0:08:34.28571"},
        {true, Q(2, DU_SECOND, DU_FRACTION5), "2.00000", 3, 0, Q(2, DU_SECOND, DU_FRACTION5),
         "  0.66666"},
        {true, Q(2, DU_SECOND, DU_FRACTION5), "0.30000", 0.1, 0, Q(2, DU_SECOND, DU_FRACTION5),
         "  3.00000"},
        {true, HOUR_TO_MINUTE, "10:30", 0, -1202, HOUR_TO_MINUTE, ""},
        {false, Q(4, DU_YEAR, DU_MONTH), "1-06", 1.5, 0, Q(5, DU_YEAR, DU_MONTH), "     2-03"},
        {true, Q(4, DU_YEAR, DU_MONTH), "1-06", 4, 0, Q(4, DU_YEAR, DU_MONTH), "    0-04"},
        {true, Q(4, DU_YEAR, DU_MONTH), "-1-06", 4, 0, Q(4, DU_YEAR, DU_MONTH), "   -0-04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << (c.divide ? " / " : " * ") << c.x);
        Interval i = iv(c.qual, c.text);
        Interval out;
        EXPECT_EQ(c.divide ? intervalDivNumber(&i, c.x, &out) : intervalMulNumber(&i, c.x, &out),
                  c.status);
        EXPECT_EQ(out.qual, c.resultQual);
        EXPECT_EQ(str(out), c.shown);
    }
}

// Each bad qualifier makes text input fail, leaves the value NULL, and makes output write nothing.
// For DATETIME a year precision other than 4, or a leading precision other than 2 on any other
// unit, is rejected as well.
TEST_F(DatetimeTest, BadQualifiersGiveNullNotGarbage) {
    // Units out of order, odd units, a precision of 0 or 10, an INTERVAL
    // spanning YEAR..DAY.
    const int quals[] = {qualDtMake(4, DU_DAY, DU_YEAR), qualDtMake(4, 3, 5), Q(0, DU_DAY, DU_DAY),
                         Q(10, DU_DAY, DU_DAY), Q(4, DU_YEAR, DU_DAY)};
    for (int q : quals) {
        SCOPED_TRACE(q);
        Interval i;
        i.qual = uint16_t(q);
        EXPECT_EQ(intervalCvAsc("1", 1, &i), -1263);
        EXPECT_TRUE(intervalIsNull(&i));
        char buf[8];
        EXPECT_EQ(intervalToChar(buf, sizeof buf, &i), 0);
    }
    // A DATETIME's year has four digits and its other units two.
    for (int q : {qualDtMake(4, DU_DAY, DU_YEAR), Q(2, DU_YEAR, DU_DAY), Q(3, DU_DAY, DU_HOUR)}) {
        SCOPED_TRACE(q);
        Datetime d;
        d.qual = uint16_t(q);
        EXPECT_EQ(datetimeCvAsc("1", 1, &d), -1263);
        EXPECT_TRUE(datetimeIsNull(&d));
    }
    // An invalid qualifier passed to datetimeCurrent gives a NULL value.
    EXPECT_TRUE(datetimeIsNull(datetimeCurrent(qualDtMake(2, 7, 8))));
}

}  // namespace

// DATE calendar, DBDATE/DBCENTURY, parsing and formatting.
#include "values/date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// 2026-06-15 12:00:00 UTC, a Monday.
constexpr time_t pinnedNow = 1781524800;

// Installed through dateSetClock in SetUp, so every clock read in the library returns pinnedNow
// with zero nanoseconds. dateSysDate, dateSysTime and the "today" keyword in charToDate all rest
// on that fixed instant.
void pinnedClock(struct timespec* ts) {
    ts->tv_sec = pinnedNow;
    ts->tv_nsec = 0;
}

// mdyToDate takes month, day and year in that order, so the helper reorders its arguments. A
// non-zero status is recorded as a failure, but the test goes on and the day is still returned.
int32_t ymd(int y, int m, int d) {
    int32_t day;
    EXPECT_EQ(mdyToDate(&day, m, d, y), 0);
    return day;
}

// Every test runs in UTC on a pinned clock with the built-in settings.
class DateTest : public ::testing::Test {
protected:
    // The zone, the clock hook and the DBDATE/DBCENTURY settings are process-wide, and several
    // tests change them. Each test therefore starts again from UTC, the pinned clock, the
    // mm/dd/yyyy format and century rule 0 ("R"). tzset follows setenv so the C library rereads
    // TZ.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        dateSetClock(pinnedClock);
        setDbdate("MDY4/", "R");
    }
    // Hands dateSetClock nullptr so code run after this fixture is not left on the pinned clock.
    void TearDown() override { dateSetClock(nullptr); }

    // The string is built from the returned count, not from a terminator, because dateToChar may
    // fill the buffer to exactly the format's width with no NUL. A return of 0 gives an empty
    // string.
    static std::string fmt(int32_t day, const char* format) {
        char buf[64];
        int n = dateToChar(day, buf, sizeof buf, format, int(strlen(format)));
        return std::string(buf, n);
    }
};

// Day numbers count 1900-01-01 as day 1, with 0 and negative numbers reaching back to year 1.
// Weekday 0 is Sunday: 1899-12-31 is 0, and 2026-06-15 is 1. Each anchor is checked both ways,
// split into parts and rebuilt by ymd. Day 60 is 1900-03-01 because 31 January days and 28
// February days fill days 1 to 59, so 1900 has no February 29.
TEST_F(DateTest, CalendarAnchors) {
    struct Case {
        int32_t day;
        int year, month, dom, weekday;
    } cases[] = {
        {1, 1900, 1, 1, 1},    {0, 1899, 12, 31, 0},    {36525, 2000, 1, 1, 6},
        {60, 1900, 3, 1, 4},   {-693594, 1, 1, 1, 1},   {2958464, 9999, 12, 31, 5},
        {-1, 1899, 12, 30, 6}, {46187, 2026, 6, 15, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(dateYear(c.day), c.year);
        EXPECT_EQ(dateMonth(c.day), c.month);
        EXPECT_EQ(dateDay(c.day), c.dom);
        EXPECT_EQ(dateWeekday(c.day), c.weekday);
        EXPECT_EQ(ymd(c.year, c.month, c.dom), c.day);
        // With base 1900, tm_year is the year minus 1900 and tm_mon is zero-based, as in struct
        // tm.
        const struct tm* t = day2tm(c.day, 1900);
        EXPECT_EQ(t->tm_year, c.year - 1900);
        EXPECT_EQ(t->tm_mon, c.month - 1);
        EXPECT_EQ(t->tm_wday, c.weekday);
    }
    // With base 0 the fields hold the full year. tm_yday is zero-based, so 31 January days plus 28
    // February days put 2000-02-29 at 59.
    EXPECT_EQ(day2tm(36525 + 59, 0)->tm_yday, 59);  // 2000-02-29
    // dateIsLeepYear takes a day number, not a year, so any day inside the year serves. 2000 is
    // divisible by 400 and is leap; 1900 is divisible by 100 only and is not.
    EXPECT_EQ(dateIsLeepYear(ymd(2000, 5, 1)), 1);
    EXPECT_EQ(dateIsLeepYear(ymd(1900, 5, 1)), 0);
}

// Every part of NULL_DATE reads as -32768. day2tm, by contrast, gives the fields of 1900-01-01
// (tm_year 0 under base 1900) rather than a sentinel.
TEST_F(DateTest, NullDayParts) {
    EXPECT_EQ(dateYear(NULL_DATE), -32768);
    EXPECT_EQ(dateMonth(NULL_DATE), -32768);
    EXPECT_EQ(dateDay(NULL_DATE), -32768);
    EXPECT_EQ(dateWeekday(NULL_DATE), -32768);
    EXPECT_EQ(dateIsLeepYear(NULL_DATE), -32768);
    const struct tm* t = day2tm(NULL_DATE, 1900);
    EXPECT_EQ(t->tm_mday, 1);
    EXPECT_EQ(t->tm_mon, 0);
    EXPECT_EQ(t->tm_year, 0);
}

TEST_F(DateTest, ExtremeDayNumbersRoundTrip) {
    for (int32_t day : {INT32_MIN + 1, INT32_MAX, -1000000000, 1000000000}) {
        SCOPED_TRACE(day);
        // The fields are copied out before tm2day and dateWeekday run, so the comparison does not
        // depend on the storage returned by day2tm staying unchanged. Round trips hold for day
        // numbers far outside years 1 to 9999.
        struct tm t = *day2tm(day, 1900);
        int32_t back;
        ASSERT_EQ(tm2day(&back, &t, 1900), 0);
        EXPECT_EQ(back, day);
        EXPECT_EQ(dateWeekday(day), t.tm_wday);
    }
}

// With base 0, tm2day reads tm_year as the full year and tm_mon as zero-based. So mon0 3 is April
// and day 31 fails, while mon0 12 or -1 is a bad month. The day starts at 5, so each failing case
// proves tm2day overwrote it with NULL_DATE.
TEST_F(DateTest, BrokenDownErrors) {
    struct Case {
        int year, mon0, mday, status;
    } cases[] = {
        {1900, 1, 29, -1206}, {2000, 1, 29, 0},        {1999, 12, 1, -1205},
        {1999, -1, 1, -1205}, {1999, 3, 31, -1206},    {1999, 0, 0, -1206},
        {1999, 0, 31, 0},     {10000000, 0, 1, -1218},  // beyond the range of a DATE
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.mon0 << "-" << c.mday);
        struct tm t = {};
        t.tm_year = c.year;
        t.tm_mon = c.mon0;
        t.tm_mday = c.mday;
        int32_t day = 5;
        EXPECT_EQ(tm2day(&day, &t, 0), c.status);
        if (c.status) {
            EXPECT_EQ(day, NULL_DATE);
        }
        // tmOk expects years counted from 1900, so the year is rebased first. It accepts year
        // 10000000, which tm2day rejects, so tmOk alone does not hold the year to a DATE's range.
        t.tm_year = c.year - 1900;
        EXPECT_EQ(tmOk(&t), c.status == 0 || c.status == -1218);
    }
    int32_t day = 5;
    // Unlike tm2day, mdyToDate reports an impossible or unrepresentable date through the value:
    // status 0 with NULL_DATE, here for February 30 and for year INT32_MAX.
    EXPECT_EQ(mdyToDate(&day, 2, 30, 2000), 0);
    EXPECT_EQ(day, NULL_DATE);
    EXPECT_EQ(mdyToDate(&day, 1, 1, INT32_MAX), 0);
    EXPECT_EQ(day, NULL_DATE);
}

// The letters give the field order, Y2 or Y4 gives the year width, and the last character is the
// separator. "MDY4" with no separator gets '/', and the letters are case-insensitive. Strings that
// break the pattern (a repeated letter, Y3, trailing extra, empty, null) fall back to mm/dd/yyyy.
TEST_F(DateTest, DbdateBuildsTheFormat) {
    struct Case {
        const char* dbdate;
        const char* format;
    } cases[] = {
        {"DMY2-", "dd-mm-yy"},   {"Y4MD.", "yyyy.mm.dd"},   {"MDY4", "mm/dd/yyyy"},
        {"MMY4/", "mm/dd/yyyy"}, {"DMY4.", "dd.mm.yyyy"},   {"DMY4", "dd/mm/yyyy"},
        {"DDMY4", "mm/dd/yyyy"}, {"", "mm/dd/yyyy"},        {nullptr, "mm/dd/yyyy"},
        {"DMY", "mm/dd/yyyy"},   {"MDY3/", "mm/dd/yyyy"},   {"Y2DM-", "yy-dd-mm"},
        {"dmy4-", "dd-mm-yyyy"}, {"MDY4/Y2", "mm/dd/yyyy"}, {"xx-zz", "mm/dd/yyyy"},
        {"MY4x-", "mm-yyyy"},    {"MDY4 ", "mm dd yyyy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dbdate ? c.dbdate : "(null)");
        // Without it, a case expecting the same format as the previous case would pass even if
        // setDbdate ignored its input.
        setDbdate("DMY2-", nullptr);  // something else first
        setDbdate(c.dbdate, nullptr);
        EXPECT_STREQ(dateFormat, c.format);
    }
}

// The rule comes from the first letter, in either case: C gives 3, F gives 2, P gives 1 and R
// gives 0. Other letters, empty text and null leave the preset value.
TEST_F(DateTest, DbcenturySetsTheRule) {
    struct Case {
        const char* dbcentury;
        int rule;
    } cases[] = {{"C", 3}, {"f", 2}, {"Past", 1}, {"r", 0}, {"X", 2}, {"", 2}, {nullptr, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dbcentury ? c.dbcentury : "(null)");
        dateCentury = 2;  // an unknown value leaves the rule as it was
        setDbdate(nullptr, c.dbcentury);
        EXPECT_EQ(dateCentury, c.rule);
    }
}

// The tokens are dd, mm, yy, yyyy, ddd for the weekday name and mmm for the month name, in either
// case; other letters are copied as they are. Matching is greedy, so "yyy" is yy followed by a
// literal y. Years outside 0..9999 print as four asterisks under yyyy, but yy still prints two
// digits, so year -45 gives "45".
TEST_F(DateTest, Formatting) {
    const int32_t xmas = ymd(1999, 12, 25);
    EXPECT_EQ(fmt(xmas, "dd.mm.yy"), "25.12.99");
    EXPECT_EQ(fmt(xmas, "mm/dd/yyyy"), "12/25/1999");
    EXPECT_EQ(fmt(xmas, "ddd mmm dd yyyy"), "Sat Dec 25 1999");
    EXPECT_EQ(fmt(xmas, "DD-MMM-YYYY"), "25-Dec-1999");
    EXPECT_EQ(fmt(xmas, "yyy d m y"), "99y d m y");  // three y: two digits and a y
    EXPECT_EQ(fmt(xmas, "dddd"), "Satd");
    EXPECT_EQ(fmt(ymd(5, 3, 7), "yyyy"), "0005");
    EXPECT_EQ(fmt(ymd(10000, 1, 1), "dd.mm.yyyy"), "01.01.****");
    EXPECT_EQ(fmt(ymd(-45, 1, 1), "yyyy|yy"), "****|45");
    EXPECT_EQ(fmt(INT32_MAX, "yyyy-mm-dd"), "****-" + fmt(INT32_MAX, "mm-dd"));

    // A NULL date fills the format's width of 8 with blanks and adds a terminator when there is
    // room. With a 5-byte buffer it writes 5 blanks, returns 5 and adds no terminator, so buf[5]
    // keeps its 'x'.
    char buf[16];
    memset(buf, 'x', sizeof buf);
    EXPECT_EQ(dateToChar(NULL_DATE, buf, sizeof buf, "dd.mm.yy", 8), 8);
    EXPECT_EQ(std::string(buf), "        ");
    memset(buf, 'x', sizeof buf);
    EXPECT_EQ(dateToChar(NULL_DATE, buf, 5, "dd.mm.yy", 8), 5);
    EXPECT_EQ(std::string(buf, 6), "     x");
    memset(buf, 'x', sizeof buf);
    // A real date that does not fit (7 bytes for 8 characters) writes only a terminator in buf[0]
    // and returns 0. An empty format also returns 0.
    EXPECT_EQ(dateToChar(xmas, buf, 7, "dd.mm.yy", 8), 0);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 'x');
    EXPECT_EQ(dateToChar(xmas, buf, sizeof buf, "", 0), 0);
    EXPECT_EQ(buf[0], 0);
    // Exactly the format's width: nothing written past it.
    memset(buf, 'x', sizeof buf);
    // Since no terminator follows here, callers must use the returned count.
    EXPECT_EQ(dateToChar(xmas, buf, 8, "dd.mm.yy", 8), 8);
    EXPECT_EQ(std::string(buf, 9), "25.12.99x");
    // The current format by default.
    setDbdate("Y4MD-", nullptr);
    // With no format given, dateToChar uses the current dateFormat, here yyyy-mm-dd.
    EXPECT_EQ(dateToChar(xmas, buf, sizeof buf), 10);
    EXPECT_STREQ(buf, "1999-12-25");
}

// Input may drop or mix separators, use a three-letter month name in any case, or carry blanks. A
// two-digit year passes through rule R, so 99 becomes 2099 and "1/2/3" becomes 2003-01-02, while
// "0099" stays year 99. "today" is matched only in lower case, alone apart from blanks, and works
// under any format. Empty or blank text gives NULL_DATE with status 0. Leading zeros on a field
// are accepted however many there are.
TEST_F(DateTest, Parsing) {
    const int32_t xmas = ymd(1999, 12, 25);
    const int32_t today = ymd(2026, 6, 15);
    struct Case {
        const char* format;
        const char* text;
        int status;
        int32_t day;
    } cases[] = {
        {"mm/dd/yyyy", "12/25/1999", 0, xmas},
        {"mm/dd/yyyy", "12251999", 0, xmas},
        {"mm/dd/yyyy", "Dec 25 1999", 0, xmas},
        {"mm/dd/yyyy", "dEC-25-1999   ", 0, xmas},
        {"mm/dd/yyyy", "122599", 0, ymd(2099, 12, 25)},
        {"mm/dd/yyyy", "12-25-99", 0, ymd(2099, 12, 25)},
        {"mm/dd/yyyy", "12 251999", 0, xmas},
        {"mm/dd/yyyy", "12 2599", 0, ymd(2099, 12, 25)},
        {"mm/dd/yyyy", "12/25/0099", 0, ymd(99, 12, 25)},
        {"mm/dd/yyyy", "1/2/3", 0, ymd(2003, 1, 2)},
        {"yyyy-mm-dd", "199912 25", 0, xmas},
        {"yyyy-mm-dd", "1999-Dec-25", 0, xmas},
        {"dd.mm.yy", "25121999", 0, xmas},
        {"dd.mm.yy", "25 Dec 1999", 0, xmas},
        {"dd/mmm/yyyy", "25/12/1999", 0, xmas},
        {"mm/dd/yyyy", "13/01/1999", -1205, NULL_DATE},
        {"mm/dd/yyyy", "02/30/1999", -1206, NULL_DATE},
        {"mm/dd/yyyy", "02/29/1900", -1206, NULL_DATE},
        {"mm/dd/yyyy", "02/29/2000", 0, ymd(2000, 2, 29)},
        {"mm/dd/yyyy", "hello", -1218, NULL_DATE},
        {"mm/dd/yyyy", "December 25 1999", -1205, NULL_DATE},  // month 25, day 19,
        {"mm/dd/yyyy", "12/25/1999/1", -1218, NULL_DATE},
        {"mm/dd/yyyy", "1225199", -1218, NULL_DATE},
        {"mm/dd/yyyy", "12 25199", -1218, NULL_DATE},
        {"mm/dd", "12/25/1999", -1218, NULL_DATE},
        {"mm/dd/yyyy", "12/25/99999999999999999999999", -1218, NULL_DATE},
        {"mm/dd/yyyy", "99999999999999999999/25/1999", -1205, NULL_DATE},
        {"mm/dd/yyyy", "12/00000000000000000000025/1999", 0, xmas},
        {"mm/dd/yyyy", "today", 0, today},
        {"mm/dd/yyyy", "today     ", 0, today},
        {"mm/dd/yyyy", "  today", 0, today},
        {"mm/dd", "today", 0, today},
        {"mm/dd/yyyy", "Today", -1218, NULL_DATE},
        {"mm/dd/yyyy", "todayx", -1218, NULL_DATE},
        {"mm/dd/yyyy", "", 0, NULL_DATE},
        {"mm/dd/yyyy", "     ", 0, NULL_DATE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " '" << c.text << "'");
        // The day starts at 77, so every case, failures included, proves charToDate wrote a result
        // (NULL_DATE on error).
        int32_t day = 77;
        EXPECT_EQ(charToDate(&day, c.text, int(strlen(c.text)), c.format), c.status);
        EXPECT_EQ(day, c.day);
    }
}

// A length of 10 cuts "12/25/19991" before its last digit, and a nullptr format means the current
// one, mm/dd/yyyy. In the embedded case the length of 11 covers the NUL and "99", yet the year is
// read as 99 and becomes 2099, so the NUL ends the text.
TEST_F(DateTest, ParsingStopsAtTheGivenLength) {
    int32_t day;
    EXPECT_EQ(charToDate(&day, "12/25/19991", 10, nullptr), 0);
    EXPECT_EQ(day, ymd(1999, 12, 25));
    const char embedded[] =
        "12/25/99\0"
        "99";
    EXPECT_EQ(charToDate(&day, embedded, sizeof embedded - 1, "mm/dd/yyyy"), 0);
    EXPECT_EQ(day, ymd(2099, 12, 25));
    // A current format without separators still reads its own output.
    setDbdate("Y4MD ", nullptr);
    char buf[16];
    const int n = dateToChar(ymd(2026, 2, 28), buf, sizeof buf);
    EXPECT_EQ(charToDate(&day, buf, n, nullptr), 0);
    EXPECT_EQ(day, ymd(2026, 2, 28));
}

// With the pinned year 2026: R keeps the current century. C takes the nearer century, so 76 gives
// 2076 (50 years each way, the tie goes to the later) and 77 gives 1977 (49 back against 51
// ahead). P never goes beyond 2026 (30 gives 1930). F never goes before it (20 gives 2120).
TEST_F(DateTest, CenturyRules) {
    struct Case {
        const char* dbcentury;
        const char* text;
        int year;
    } cases[] = {
        {"R", "12/25/99", 2099}, {"R", "12/25/26", 2026}, {"C", "12/25/80", 1980},
        {"C", "12/25/30", 2030}, {"C", "12/25/76", 2076}, {"C", "12/25/77", 1977},
        {"P", "12/25/30", 1930}, {"P", "12/25/26", 2026}, {"F", "12/25/20", 2120},
        {"F", "12/25/26", 2026}, {"F", "12/25/27", 2027},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dbcentury << " " << c.text);
        setDbdate(nullptr, c.dbcentury);
        int32_t day;
        ASSERT_EQ(charToDate(&day, c.text, int(strlen(c.text)), "mm/dd/yyyy"), 0);
        EXPECT_EQ(dateYear(day), c.year);
    }
}

// Both functions convert the pinned instant in the local zone. Kathmandu, 5 hours 45 minutes ahead
// of UTC, shows that minutes follow the zone as well as hours.
TEST_F(DateTest, TodayAndTimeFollowTheClockAndZone) {
    EXPECT_EQ(dateSysDate(), ymd(2026, 6, 15));
    EXPECT_STREQ(dateSysTime(), "12:00:00");
    setenv("TZ", "Pacific/Kiritimati", 1);  // UTC+14: already the next day
    tzset();
    EXPECT_EQ(dateSysDate(), ymd(2026, 6, 16));
    EXPECT_STREQ(dateSysTime(), "02:00:00");
    setenv("TZ", "Asia/Kathmandu", 1);
    tzset();
    EXPECT_STREQ(dateSysTime(), "17:45:00");
}

// getMon maps a three-letter month name, in any case, to a two-digit string, and returns null for
// an unknown or shorter name. emptyString stops at a NUL inside the given length, so "\0x" counts
// as empty. isDate gives the statuses charToDate gives under the current format, with blank text
// valid.
TEST_F(DateTest, SmallHelpers) {
    EXPECT_STREQ(getMon("dec"), "12");
    EXPECT_STREQ(getMon("JAN"), "01");
    EXPECT_EQ(getMon("Dex"), nullptr);
    EXPECT_EQ(getMon("De"), nullptr);
    EXPECT_EQ(emptyString("", 0), 1);
    EXPECT_EQ(emptyString("   ", 3), 1);
    EXPECT_EQ(emptyString("  x", 3), 0);
    EXPECT_EQ(emptyString("\0x", 2), 1);
    EXPECT_EQ(isDate("   ", 3, nullptr), 0);
    EXPECT_EQ(isDate("13/01/1999", 10, nullptr), -1205);
    EXPECT_EQ(isDate("12/01/1999", 10, nullptr), 0);
}

}  // namespace

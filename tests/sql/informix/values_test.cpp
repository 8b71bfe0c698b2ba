// The stored forms of the SQLite adapter: decimals as exact text compared
// numerically, dates as ISO text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "sql/informix/ixvalues.h"
#include "values/date.h"
#include "values/mydec.h"

namespace {

// Parses text with ascToDecimal over the string's own length; a nonzero result fails the calling
// test and names the text, but the decimal is still returned so the case goes on.
decimal dec(const char* text) {
    decimal d;
    EXPECT_EQ(ascToDecimal(&d, text, static_cast<int>(std::strlen(text)), 0, 0), 0) << text;
    return d;
}

// Only the sign of a comparison is checked, so a result of any size is reduced to -1, 0 or 1.
int sign(int x) { return x < 0 ? -1 : (x > 0 ? 1 : 0); }

}  // namespace

TEST(IxValues, DecimalText) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Trailing zeros go ("12.50" gives "12.5"), negative zero becomes "0", 32 fractional digits
    // are kept, and an exponent is written out in full ("1e40" gives a 1 and forty zeros).
    Case cases[] = {
        {"0", "0"},
        {"-0.0", "0"},
        {"1", "1"},
        {"100", "100"},
        {"12.50", "12.5"},
        {"-0.001", "-0.001"},
        {"123456789012345678901234567890.12", "123456789012345678901234567890.12"},
        {"0.00000000000000000000000000000001", "0.00000000000000000000000000000001"},
        {"1e40", "10000000000000000000000000000000000000000"},
        {"5.05", "5.05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ixDecimalText(dec(c.in)), c.out) << c.in;
}

// The collation orders number texts as numbers: against long double for
// random numbers, and a table for the ones beyond its digits.
TEST(IxValues, DecimalCollation) {
    // The fixed seed makes every run draw the same 3000 pairs.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> digits(0, 999999), scale(0, 6), neg(0, 1);
    for (int k = 0; k < 3000; k++) {
        char a[64], b[64];
        // A value is at most 999999 over a power of ten up to 10^6, so "%.6Lf" prints it as an
        // exact decimal; for example, 123456 over 10^3 prints "123.456000", which ixDecimalText
        // trims back to "123.456".
        long double x = static_cast<long double>(digits(rng)) / std::pow(10.0L, scale(rng)) *
                        (neg(rng) ? -1 : 1);
        long double y = static_cast<long double>(digits(rng)) / std::pow(10.0L, scale(rng)) *
                        (neg(rng) ? -1 : 1);
        // Every tenth pair is made equal so that the zero result is covered.
        if (k % 10 == 0)
            y = x;
        std::snprintf(a, sizeof a, "%.6Lf", x);
        std::snprintf(b, sizeof b, "%.6Lf", y);
        std::string ta = ixDecimalText(dec(a)), tb = ixDecimalText(dec(b));
        int want = x < y ? -1 : (x > y ? 1 : 0);
        EXPECT_EQ(sign(ixDecimalCompare(ta.data(), static_cast<int>(ta.size()), tb.data(),
                                        static_cast<int>(tb.size()))),
                  want)
            << ta << " " << tb;
    }
    struct Case {
        const char* a;
        const char* b;
        int want;
    };
    // These numbers have more digits than long double keeps, so their order is written out; texts
    // that differ can still be equal ("1.50" and "1.5", "1e3" and "1000", "-0" and "0"), and
    // non-numbers order after a number and by their text among themselves.
    Case cases[] = {
        {"123456789012345678901234567890.1", "123456789012345678901234567890.2", -1},
        {"-123456789012345678901234567890.1", "-123456789012345678901234567890.2", 1},
        {"1.50", "1.5", 0},
        {"1e3", "1000", 0},
        {"0.0001", "0", 1},
        {"-0", "0", 0},
        {"10", "9.99999999999999999999999999", 1},
        {"abc", "1", 1},
        {"abc", "abd", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sign(ixDecimalCompare(c.a, static_cast<int>(std::strlen(c.a)), c.b,
                                        static_cast<int>(std::strlen(c.b)))),
                  c.want)
            << c.a << " " << c.b;
}

// ISO texts of day numbers, against the calendar of the value layer.
TEST(IxValues, Dates) {
    // Steps of 997 days run from negative years well past year 9999, landing on varying months and
    // days.
    for (int32_t day = -700000; day < 3000000; day += 997) {
        std::string text = ixDateText(day);
        char want[32];
        int year = dateYear(day);
        // A negative year gets a leading minus before its absolute value padded to four digits;
        // year -5, March 7 gives "-0005-03-07".
        std::snprintf(want, sizeof want, "%s%04d-%02d-%02d", year < 0 ? "-" : "",
                      year < 0 ? -year : year, dateMonth(day), dateDay(day));
        EXPECT_EQ(text, want) << day;
        int32_t back = 0;
        // Each text must parse back to the same day number.
        ASSERT_TRUE(ixDateParse(text.data(), static_cast<int>(text.size()), &back)) << text;
        EXPECT_EQ(back, day);
    }
    int32_t day = 0;
    // Rejected: a day the month lacks, month 13, a two-digit year, a one-digit month, trailing
    // text and the empty text.
    for (const char* bad : {"2024-02-30", "2024-13-01", "24-01-01", "2024-1-01", "2024-01-01x", ""})
        EXPECT_FALSE(ixDateParse(bad, static_cast<int>(std::strlen(bad)), &day)) << bad;
}

// Number literals stored into number columns: digits alone take a short
// road, anything else (rounding, a range, an exponent, blanks) the
// conversion of an assignment; both give what the column keeps.
TEST(IxValues, NumberLiterals) {
    // A decimal length word holds precision << 8 | scale, so 10 << 8 | 2 is DECIMAL(10,2), and
    // scale 255 marks no fixed scale: dec8 keeps eight significant digits, so "123.456789" is
    // stored as "123.45679".
    const SqlColType smallint{SQLSMINT, 2}, integer{SQLINT, 4}, dec102{SQLDECIMAL, 10 << 8 | 2},
        dec22{SQLDECIMAL, 2 << 8 | 2}, dec8{SQLDECIMAL, 8 << 8 | 255}, money{SQLMONEY, 0},
        real{SQLFLOAT, 8};
    // rc is 0 or a negative error, and out is the text the column gets: integers bare, decimals
    // quoted. Rounding can overflow: "99999999.995" in DECIMAL(10,2) rounds to 100000000.00, nine
    // integer digits, and fails like "100000000" does.
    struct Case {
        const char* literal;
        SqlColType column;
        int rc;
        const char* out;
    } cases[] = {
        {"0", integer, 0, "0"},
        {"-0", integer, 0, "0"},
        {"007", integer, 0, "7"},
        {"-123456789", integer, 0, "-123456789"},
        {"2147483647", integer, 0, "2147483647"},
        {"2147483648", integer, -1215, ""},
        {"1.5", integer, 0, "1"},
        {"1e3", integer, 0, "1000"},
        {"32767", smallint, 0, "32767"},
        {"-32767", smallint, 0, "-32767"},
        {"32768", smallint, -1214, ""},
        {"12.345", dec102, 0, "'12.35'"},
        {"12.300", dec102, 0, "'12.3'"},
        {"-0012.50", dec102, 0, "'-12.5'"},
        {"-0.00", dec102, 0, "'0'"},
        {"100", dec102, 0, "'100'"},
        {"99999999.99", dec102, 0, "'99999999.99'"},
        {"100000000", dec102, -1226, ""},
        {"99999999.995", dec102, -1226, ""},
        {".5", dec102, 0, "'0.5'"},
        {"0.25", dec22, 0, "'0.25'"},
        {"1.25", dec22, -1226, ""},
        {"123.456789", dec8, 0, "'123.45679'"},
        {"1234.5", money, 0, "'1234.5'"},
        {"1.125", money, 0, "'1.13'"},
        {"12", real, 0, "12"},
    };
    for (const Case& c : cases) {
        std::string out;
        // The false argument marks the literal as unquoted.
        EXPECT_EQ(ixLiteral(c.literal, false, c.column, out), c.rc) << c.literal;
        if (c.rc == 0) {
            EXPECT_EQ(out, c.out) << c.literal;
        }
        // A quoted literal is read the same.
        std::string quoted;
        // The same literal wrapped in single quotes, with true, must give the same code.
        EXPECT_EQ(ixLiteral("'" + std::string(c.literal) + "'", true, c.column, quoted), c.rc)
            << c.literal;
        // The two outputs are compared even when the code is an error, so a failing literal must
        // leave them alike.
        EXPECT_EQ(quoted, out) << c.literal;
    }
}

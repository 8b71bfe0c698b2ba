// Number formats, the scanner, text-to-number conversions, loading a
// MyDec and the plain formatters.
#include "values/mydec.h"
#include "values/decimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Every test starts and ends with the start-up number format.
class NumberText : public ::testing::Test {
protected:
    // Resetting both before and after every test keeps a DBFORMAT or DBMONEY setting from leaking
    // into later tests.
    void SetUp() override { setDbmoney(nullptr, nullptr); }
    void TearDown() override { setDbmoney(nullptr, nullptr); }
};

// The digits are compared as characters, with count of them taken from the start of the array.
std::string digitsOf(const MyDec& m) { return std::string(m.digits, m.count); }

// Renders the front, thousands, decimal and back texts, then frontLen, backLen and totalLen, with
// "none" for an absent text. In the cases below totalLen is frontLen plus backLen: "EUR " and "
// DM" give 4+3=7. A DBMONEY with no front text gives frontLen -1, so ",EUR" shows -1+3=2.
std::string fmtText(const NumFormat& f) {
    auto show = [](const char* t) { return t ? "'" + std::string(t) + "'" : std::string("none"); };
    return show(f.front()) + " " + show(f.thousandsText) + " " + show(f.decimalText) + " " +
           show(f.back()) + " " + std::to_string(f.frontLen) + " " + std::to_string(f.backLen) +
           " " + std::to_string(f.totalLen);
}

// A DBMONEY of "DM," sets the front text and makes ',' the point with '.' for thousands, while
// "DM" alone keeps ',' and '.'. A DBFORMAT is front:thousands:decimal:back, and everything after
// the third colon is the back text, as "d:e" shows. DBFORMAT changes only the format in force; the
// DBMONEY record still follows DBMONEY or the default.
TEST_F(NumberText, FormatsFromTheEnvironment) {
    const struct {
        const char* dbformat;
        const char* dbmoney;
        const char* format;  // the format in force afterwards
        const char* money;   // the DBMONEY record
    } cases[] = {
        {nullptr, nullptr, "'$' ',' '.' none 1 0 1", "'$' ',' '.' none 1 0 1"},
        {nullptr, "DM,", "'DM' '.' ',' none 2 0 2", "'DM' '.' ',' none 2 0 2"},
        {nullptr, "DM", "'DM' ',' '.' none 2 0 2", "'DM' ',' '.' none 2 0 2"},
        {nullptr, ",EUR", "none '.' ',' 'EUR' -1 3 2", "none '.' ',' 'EUR' -1 3 2"},
        {nullptr, ".", "none ',' '.' none -1 0 -1", "none ',' '.' none -1 0 -1"},
        {nullptr, "", "'$' ',' '.' none 1 0 1", "'$' ',' '.' none 1 0 1"},
        {"EUR :.:,: DM", nullptr, "'EUR ' '.' ',' ' DM' 4 3 7", "'$' ',' '.' none 1 0 1"},
        {":':.:", nullptr, "none ''' '.' none 0 0 0", "'$' ',' '.' none 1 0 1"},
        {"a:b:c:d:e", nullptr, "'a' 'b' 'c' 'd:e' 1 3 4", "'$' ',' '.' none 1 0 1"},
        // DBFORMAT wins over DBMONEY for the format in force.
        {"#:.:,:", "DM,", "'#' '.' ',' none 1 0 1", "'DM' '.' ',' none 2 0 2"},
        // Unusable DBFORMAT values are ignored: too few colons, an empty
        // or equal or digit separator, an overlong text.
        {"$:,:.", "DM,", "'DM' '.' ',' none 2 0 2", "'DM' '.' ',' none 2 0 2"},
        {"$::.:", nullptr, "'$' ',' '.' none 1 0 1", "'$' ',' '.' none 1 0 1"},
        {"$:,::", nullptr, "'$' ',' '.' none 1 0 1", "'$' ',' '.' none 1 0 1"},
        {"$:.:.:", nullptr, "'$' ',' '.' none 1 0 1", "'$' ',' '.' none 1 0 1"},
        {"$:1:.:", nullptr, "'$' ',' '.' none 1 0 1", "'$' ',' '.' none 1 0 1"},
        {"0123456789012345678901234567890123456789:,:.:", nullptr, "'$' ',' '.' none 1 0 1",
         "'$' ',' '.' none 1 0 1"},
    };
    for (const auto& c : cases) {
        setDbmoney(c.dbformat, c.dbmoney);
        EXPECT_EQ(fmtText(MyDec::format), c.format)
            << (c.dbformat ? c.dbformat : "-") << " / " << (c.dbmoney ? c.dbmoney : "-");
        EXPECT_EQ(fmtText(MyDec::dbmoney), c.money)
            << (c.dbformat ? c.dbformat : "-") << " / " << (c.dbmoney ? c.dbmoney : "-");
        // Each case starts again from the default, so one setting cannot shape the next.
        setDbmoney(nullptr, nullptr);
    }
}

// status 0 means scanned and -1 means not a number. sign is 1 for positive and 0 for negative.
// exponent counts the digits before the point.
struct ScanCase {
    const char* text;
    int useFormat;
    int money;
    int status;
    const char* digits;
    int exponent;
    int sign;
};

void expectScans(const ScanCase* cases, size_t n) {
    for (size_t k = 0; k < n; k++) {
        const ScanCase& c = cases[k];
        MyDec m;
        int st = m.scann(c.text, static_cast<int>(std::strlen(c.text)), c.useFormat, c.money);
        EXPECT_EQ(st, c.status) << "'" << c.text << "'";
        // Digits, exponent and sign are compared only when both the actual and expected status are
        // success.
        if (st != 0 || c.status != 0)
            continue;
        EXPECT_EQ(digitsOf(m), c.digits) << "'" << c.text << "'";
        EXPECT_EQ(m.exponent, c.exponent) << "'" << c.text << "'";
        EXPECT_EQ(m.sign, c.sign) << "'" << c.text << "'";
    }
}

// Leading and trailing zeros are dropped and the exponent keeps the magnitude: "1200" gives "12"
// with exponent 4, and "0.005" gives "5" with exponent -2. Any zero, even "-0.00", has no digits
// and sign 1. 'f' works like 'e'. "+-12" is read as negative, but "-+1" and a signed exponent are
// rejected.
TEST_F(NumberText, ScannerForms) {
    const ScanCase cases[] = {
        {"12", 0, 0, 0, "12", 2, 1},
        {"  12  ", 0, 0, 0, "12", 2, 1},
        {"-12.5", 0, 0, 0, "125", 2, 0},
        {"+12", 0, 0, 0, "12", 2, 1},
        {"+-12", 0, 0, 0, "12", 2, 0},
        {"007.50", 0, 0, 0, "75", 1, 1},
        {"0.005", 0, 0, 0, "5", -2, 1},
        {".5", 0, 0, 0, "5", 0, 1},
        {"5.", 0, 0, 0, "5", 1, 1},
        {"1200", 0, 0, 0, "12", 4, 1},
        {"0", 0, 0, 0, "", 0, 1},
        {"-0.00", 0, 0, 0, "", 0, 1},
        {"1e3", 0, 0, 0, "1", 4, 1},
        {"1.5E-2", 0, 0, 0, "15", -1, 1},
        {"2f2", 0, 0, 0, "2", 3, 1},
        {"1,234.5", 0, 0, 0, "12345", 4, 1},  // thousands skipped: "." is the point
        {"1,2,3", 0, 0, 0, "123", 3, 1},
        // Not numbers.
        {"1e+3", 0, 0, -1, "", 0, 0},
        {"1e", 0, 0, -1, "", 0, 0},
        {"1.2.3", 0, 0, -1, "", 0, 0},
        {"-+1", 0, 0, -1, "", 0, 0},
        {"1 2", 0, 0, -1, "", 0, 0},
        {"12a", 0, 0, -1, "", 0, 0},
        {"abc", 0, 0, -1, "", 0, 0},
        {"-", 0, 0, -1, "", 0, 0},
        {".", 0, 0, -1, "", 0, 0},
        {"e5", 0, 0, -1, "", 0, 0},
        {"$12", 0, 0, -1, "", 0, 0},
        // The currency text in front, for MONEY only.
        {"$12.50", 0, 1, 0, "125", 2, 1},
        {"$-12.50", 0, 1, 0, "125", 2, 0},
    };
    expectScans(cases, std::size(cases));
}

// Blank or empty text succeeds and sets empty. Only len characters are read, and a NUL stops the
// scan early.
TEST_F(NumberText, ScannerEmptyAndLengthLimits) {
    MyDec m;
    EXPECT_EQ(m.scann("    ", 4, 0, 0), 0);
    EXPECT_EQ(m.empty, 1);
    EXPECT_EQ(m.scann("", 0, 0, 0), 0);
    EXPECT_EQ(m.empty, 1);
    EXPECT_EQ(m.scann("12345", 3, 0, 0), 0);  // only len characters count
    EXPECT_EQ(digitsOf(m), "123");
    const char withNul[] = {'4', '2', '\0', 'x', 'y'};
    EXPECT_EQ(m.scann(withNul, 5, 0, 0), 0);  // a NUL ends the text
    EXPECT_EQ(digitsOf(m), "42");

    // 40 digits before the point: 32 kept, the magnitude stays.
    std::string forty(40, '7');
    // Digits past the 32nd are dropped, but every digit before the point still counts toward the
    // exponent.
    EXPECT_EQ(m.scann(forty.c_str(), 40, 0, 0), 0);
    EXPECT_EQ(m.count, 32);
    EXPECT_EQ(m.exponent, 40);
    // A huge exponent is held without overflowing.
    EXPECT_EQ(m.scann("1e99999999999999999999", 22, 0, 0), 0);
    EXPECT_GT(m.exponent, 1000000);
    EXPECT_EQ(m.scann("1e-99999999999999999999", 23, 0, 0), 0);
    EXPECT_LT(m.exponent, -1000000);
}

// "DM," makes ',' the point for the scans below that pass useFormat.
TEST_F(NumberText, ScannerWithACommaDecimalSeparator) {
    setDbmoney(nullptr, "DM,");
    const ScanCase cases[] = {
        // Without useFormat both "." and "," are the point.
        {"1.5", 0, 0, 0, "15", 1, 1},
        {"1,5", 0, 0, 0, "15", 1, 1},
        {"1.234,5", 0, 0, -1, "", 0, 0},
        // With it, "." separates thousands and "," is the point.
        {"1.234,5", 1, 0, 0, "12345", 4, 1},
        {"1,5", 1, 0, 0, "15", 1, 1},
        {"DM12,50", 1, 1, 0, "125", 2, 1},
        {"DX12", 1, 1, -1, "", 0, 0},  // a partial currency text
    };
    expectScans(cases, std::size(cases));
}

// -1214 means out of SMALLINT range and -1213 means not a number. Blank or empty text stores
// INT16_MIN as NULL, so -32768 is refused as out of range. Fractions are cut toward zero: "-12.9"
// gives -12 and "32767.9" gives 32767.
TEST_F(NumberText, TextToSmallintAndInteger) {
    const struct {
        const char* text;
        int status;
        int16_t want;
    } shorts[] = {
        {"32767", 0, 32767},   {"32768", -1214, 0}, {"-32768", -1214, 0},  {"-32767", 0, -32767},
        {"32770", -1214, 0},   {"32700", 0, 32700}, {"32767.9", 0, 32767}, {"123456", -1214, 0},
        {"1e3", 0, 1000},      {"1e+3", -1213, 0},  {" 12 ", 0, 12},       {"", 0, INT16_MIN},
        {"   ", 0, INT16_MIN}, {"12.9", 0, 12},     {"-12.9", 0, -12},     {"0.5", 0, 0},
        {"abc", -1213, 0},     {"1e4", 0, 10000},   {"4e4", -1214, 0},
    };
    for (const auto& c : shorts) {
        // The 99 preset shows that a failing conversion still writes 0.
        int16_t v = 99;
        EXPECT_EQ(ascToShort(&v, c.text, static_cast<int>(std::strlen(c.text)), 0), c.status)
            << c.text;
        EXPECT_EQ(v, c.want) << c.text;
    }
    // INTEGER works the same way with -1215 for out of range and INT32_MIN as NULL. Thousands
    // commas are skipped, so "1,000,000" reads as 1000000.
    const struct {
        const char* text;
        int status;
        int32_t want;
    } longs[] = {
        {"2147483647", 0, INT32_MAX},   {"2147483648", -1215, 0}, {"-2147483648", -1215, 0},
        {"-2147483647", 0, -INT32_MAX}, {"12.9", 0, 12},          {"-12.9", 0, -12},
        {"99999999999", -1215, 0},      {"", 0, INT32_MIN},       {"x", -1213, 0},
        {"1,000,000", 0, 1000000},
    };
    for (const auto& c : longs) {
        int32_t v = 99;
        EXPECT_EQ(ascToLong(&v, c.text, static_cast<int>(std::strlen(c.text)), 0), c.status)
            << c.text;
        EXPECT_EQ(v, c.want) << c.text;
    }
    int16_t s = 5;
    // A length of 0 means NULL whatever the pointer holds.
    EXPECT_EQ(ascToShort(&s, "12", 0, 0), 0);  // length 0: NULL
    EXPECT_EQ(s, INT16_MIN);
    // isInteger also refuses digits past the 32-bit range.
    EXPECT_EQ(isInteger("123"), 1);
    EXPECT_EQ(isInteger("12x"), 0);
    EXPECT_EQ(isInteger("9999999999"), 0);
}

// The accepted range is 1e124 up to and 1e-131 down; 1e125 and 1e-132 both fail with -1213.
TEST_F(NumberText, TextToFloatingPoint) {
    const struct {
        const char* text;
        int status;
        double want;
    } cases[] = {
        {"0.1", 0, 0.1},         {"-2.5", 0, -2.5},     {"1e124", 0, 1e124},
        {"1e125", -1213, 0},     {"1e-131", 0, 1e-131}, {"1e-132", -1213, 0},
        {"123.456", 0, 123.456}, {"abc", -1213, 0},     {"0", 0, 0},
    };
    for (const auto& c : cases) {
        double v = 99;
        EXPECT_EQ(ascToDouble(&v, c.text, static_cast<int>(std::strlen(c.text)), 0), c.status)
            << c.text;
        EXPECT_EQ(v, c.want) << c.text;
    }
    double nul;
    // Blank text stores the NULL double, whose bits are all ones.
    EXPECT_EQ(ascToDouble(&nul, "  ", 2, 0), 0);
    uint64_t bits;
    std::memcpy(&bits, &nul, sizeof bits);
    EXPECT_EQ(bits, ~uint64_t(0));

    float f = 9;
    EXPECT_EQ(ascToFloat(&f, "0.1", 3, 0), 0);
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(ascToFloat(&f, "12345678", 8, 0), 0);
    EXPECT_EQ(f, 12345678.0f);
    EXPECT_EQ(ascToFloat(&f, "4e38", 4, 0), -1213);  // past the largest single
    EXPECT_EQ(ascToFloat(&f, "3e38", 4, 0), 0);
    EXPECT_EQ(ascToFloat(&f, "1e40", 4, 0), -1213);
}

// Random mantissas of 1 to 16 digits with exponents from -110 to 100 stay inside the accepted
// range. Each result is checked against strtod. The mantissas are all positive, so the difference
// of the bit patterns read as integers is the distance in ULPs. The fixed seed repeats the same
// 20000 texts on every run.
TEST_F(NumberText, TextToDoubleAgreesWithTheCLibrary) {
    std::mt19937_64 rng(20240601);
    std::uniform_int_distribution<int> exp10(-110, 100);
    std::uniform_int_distribution<int> ndig(1, 16);
    int worst = 0;
    for (int k = 0; k < 20000; k++) {
        std::string t;
        int n = ndig(rng);
        t += static_cast<char>('1' + rng() % 9);
        for (int i = 1; i < n; i++)
            t += static_cast<char>('0' + rng() % 10);
        t += "e" + std::to_string(exp10(rng));
        double mine, ref = std::strtod(t.c_str(), nullptr);
        ASSERT_EQ(ascToDouble(&mine, t.c_str(), static_cast<int>(t.size()), 0), 0) << t;
        int64_t a, b;
        std::memcpy(&a, &mine, 8);
        std::memcpy(&b, &ref, 8);
        int ulps = static_cast<int>(a > b ? a - b : b - a);
        EXPECT_LE(ulps, 1) << t;
        worst = std::max(worst, ulps);
    }
    RecordProperty("worst_ulps", worst);
}

// Renders exponent,sign,count: followed by each base-100 pair as two decimal digits, stopping at
// DEC_PAIRS.
std::string rawDec(const decimal& d) {
    std::string s = std::to_string(d.exponent) + "," + std::to_string(d.sign) + "," +
                    std::to_string(d.count) + ":";
    for (int i = 0; i < d.count && i < DEC_PAIRS; i++) {
        char b[4];
        std::snprintf(b, sizeof b, "%02d", d.digits[i]);
        s += b;
    }
    return s;
}

// A decimal keeps base-100 pairs, and its exponent counts pairs before the point. "123.45" gives
// pairs 01 23 45 with exponent 2, and "0.0005" gives pair 05 with exponent -1. Zero has sign 1 and
// count 0, NULL has sign -1, and a failure leaves a zero. Range ends: 1e65533 is pair 10 at
// exponent 32767, and 1e-65538 is 0.01 times 100^-32768, so pair 01 at -32768.
TEST_F(NumberText, TextToDecimal) {
    const struct {
        const char* text;
        int useFormat;
        int money;
        int status;
        const char* raw;
    } cases[] = {
        {"123.45", 0, 0, 0, "2,1,3:012345"},
        {"-0.05", 0, 0, 0, "0,0,1:05"},
        {"0.0005", 0, 0, 0, "-1,1,1:05"},
        {"1000", 0, 0, 0, "2,1,1:10"},
        {"0", 0, 0, 0, "0,1,0:"},
        {"-0", 0, 0, 0, "0,1,0:"},
        {"$1,234.50", 1, 1, 0, "2,1,3:123450"},
        {"1.2.3", 0, 0, -1213, "0,1,0:"},
        {"", 0, 0, 0, "0,-1,0:"},
        {"   ", 0, 0, 0, "0,-1,0:"},
        // 32 digits with an odd exponent: the first pair holds one digit,
        // the 32nd digit is cut instead of spilling into a 17th pair.
        {"1234567890123456789012345678901.2", 0, 0, 0, "16,1,16:01234567890123456789012345678901"},
        {"12345678901234567890123456789012", 0, 0, 0, "16,1,16:12345678901234567890123456789012"},
        // Beyond the exponent range of a decimal.
        {"1e70000", 0, 0, -1213, "0,1,0:"},
        {"1e-70000", 0, 0, -1213, "0,1,0:"},
        {"1e65533", 0, 0, 0, "32767,1,1:10"},
        {"1e-65538", 0, 0, 0, "-32768,1,1:01"},
        // Long digit runs, stray bytes inside and after them.
        {"  -0001234567890.1234567890000  ", 0, 0, 0, "5,0,10:12345678901234567890"},
        {"12345678x", 0, 0, -1213, "0,1,0:"},
        {"1234567890123\xb5", 0, 0, -1213, "0,1,0:"},
        {"0.0000000000000000000000000000000000000001", 0, 0, 0, "-19,1,1:01"},
        {"123456789012345678901234567890123", 0, 0, 0, "17,1,16:01234567890123456789012345678901"},
    };
    for (const auto& c : cases) {
        decimal d;
        // The 0x55 fill shows that every field is written, including on failing input.
        std::memset(&d, 0x55, sizeof d);
        EXPECT_EQ(
            ascToDecimal(&d, c.text, static_cast<int>(std::strlen(c.text)), c.useFormat, c.money),
            c.status)
            << c.text;
        EXPECT_EQ(rawDec(d), c.raw) << c.text;
    }
    const char withNul[] = {'1', '2', '\0', '9'};
    decimal d;
    EXPECT_EQ(ascToDecimal(&d, withNul, 4, 0, 0), 0);  // a NUL ends the text
    EXPECT_EQ(rawDec(d), "1,1,1:12");
    // With the money flag the leading currency text is accepted; without it "$12.5" is not a
    // decimal.
    EXPECT_EQ(isDecimal("12.5", 0), 1);
    EXPECT_EQ(isDecimal("$12.5", 1), 1);
    EXPECT_EQ(isDecimal("$12.5", 0), 0);
}

// The result is precision<<8 | scale taken from the literal. "1200" keeps its zeros as 4,0,
// "12.50" drops the trailing zero to 3,1, and "0.05" is 2,2. 1e40 and 1e-40 are capped at 32
// digits.
TEST_F(NumberText, DecimalLiteralQualifiers) {
    const struct {
        const char* text;
        int qual;
    } cases[] = {
        {"123.45", 5 << 8 | 2},  {"1200", 4 << 8 | 0}, {"0.05", 2 << 8 | 2},
        {"12.50", 3 << 8 | 1},   {"-7", 1 << 8 | 0},   {"1e40", 32 << 8 | 0},
        {"1e-40", 32 << 8 | 32}, {"abc", -1213},
    };
    for (const auto& c : cases) {
        decimal d;
        EXPECT_EQ(ascToDecimalT(&d, c.text, static_cast<int>(std::strlen(c.text))), c.qual)
            << c.text;
    }
    decimal d;
    EXPECT_EQ(ascToDecimalT(&d, "", 0), 0);
    EXPECT_TRUE(decIsNull(&d));
}

// A value too wide for len comes out as len stars, so INT32_MIN needs all 11 places.
TEST_F(NumberText, IntegerToText) {
    const struct {
        int32_t v;
        int len;
        const char* want;
    } cases[] = {
        {-123, 3, "***"},
        {-123, 4, "-123"},
        {0, 1, "0"},
        {42, 5, "42"},
        {INT32_MIN, 11, "-2147483648"},
        {INT32_MIN, 10, "**********"},
        {INT32_MAX, 10, "2147483647"},
    };
    for (const auto& c : cases) {
        char buf[16];
        int n = longToAsc(c.v, buf, c.len);
        EXPECT_EQ(std::string(buf, n), c.want) << c.v << " in " << c.len;
    }
}

// The second argument caps the kept digits, cutting rather than rounding while keeping the
// magnitude: 123456 capped at 3 gives "123" with exponent 6. Zero leaves no digits and exponent 0.
TEST_F(NumberText, LoadingFromNumbers) {
    MyDec m;
    m.intCvt(-12300, 16);
    EXPECT_EQ(digitsOf(m), "123");
    EXPECT_EQ(m.exponent, 5);
    EXPECT_EQ(m.sign, 0);
    m.intCvt(INT32_MIN, 16);
    EXPECT_EQ(digitsOf(m), "2147483648");
    m.intCvt(123456, 3);  // cut to three digits, magnitude kept
    EXPECT_EQ(digitsOf(m), "123");
    EXPECT_EQ(m.exponent, 6);
    m.intCvt(0, 16);
    EXPECT_EQ(m.count, 0);
    EXPECT_EQ(m.exponent, 0);

    const struct {
        double x;
        int n;
        const char* digits;
        int exponent;
    } dbl[] = {
        {0.1, 16, "1", 0},
        {0.1 + 0.2, 16, "3", 0},  // sixteen digits round to fifteen
        {2.675, 16, "2675", 1},
        {2.675, 13, "26749999999999", 1},  // fourteen digits: cut
        {1e300, 16, "1", 301},
        {1e-300, 16, "1", -299},
        {123456789012345678.0, 16, "123456789012346", 18},
        {-0.05, 16, "5", -1},
        {0.0, 16, "", 0},
    };
    for (const auto& c : dbl) {
        m.dblCvt(c.x, c.n);
        EXPECT_EQ(digitsOf(m), c.digits) << c.x;
        EXPECT_EQ(m.exponent, c.exponent) << c.x;
    }
    m.fltCvt(0.1f, 14);
    EXPECT_EQ(digitsOf(m), "1");
    m.fltCvt(1.0f / 3, 14);
    EXPECT_EQ(digitsOf(m), "33333334");

    // Infinity and NaN set bad instead of giving digits.
    m.dblCvt(std::numeric_limits<double>::infinity(), 16);
    EXPECT_EQ(m.bad, 1);
    m.dblCvt(std::nan(""), 16);
    EXPECT_EQ(m.bad, 1);
    m.fltCvt(-std::numeric_limits<float>::infinity(), 16);
    EXPECT_EQ(m.bad, 1);

    // Pairs 00 05 50 with exponent 2 make 0005.50. decCvt drops the leading zero pair and the
    // zeros, giving "55" with exponent 1. DEC_NEG gives sign 0, and dec0 gives no digits and sign
    // 1.
    decimal d{};
    d.sign = DEC_NEG;
    d.exponent = 2;
    d.count = 3;
    d.digits[0] = 0;  // a leading zero pair, as in DATETIME values
    d.digits[1] = 5;
    d.digits[2] = 50;
    m.decCvt(&d, 0);
    EXPECT_EQ(digitsOf(m), "55");
    EXPECT_EQ(m.exponent, 1);
    EXPECT_EQ(m.sign, 0);
    m.decCvt(&dec0, 0);
    EXPECT_EQ(m.count, 0);
    EXPECT_EQ(m.sign, 1);
    // Every digit of 16 pairs, with and without a one-digit first pair.
    const struct {
        const char* text;
        const char* digits;
        int exponent;
    } full[] = {
        {"1234567890123456.7890123456789012", "12345678901234567890123456789012", 16},
        {"123456789012345.6789012345678901", "1234567890123456789012345678901", 15},
        {"-0.00098765432109876543210987654321", "98765432109876543210987654321", -3},
    };
    for (const auto& c : full) {
        decimal x;
        ASSERT_EQ(ascToDecimal(&x, c.text, static_cast<int>(std::strlen(c.text)), 0, 0), 0);
        m.decCvt(&x, 0);
        EXPECT_EQ(digitsOf(m), c.digits) << c.text;
        EXPECT_EQ(m.exponent, c.exponent) << c.text;
    }
}

// round(n) rounds to n places after the point and can carry into a new digit: 9.996 to 2 becomes
// 10.00, which is "1" with exponent 2. 15 to -1 becomes 20. A result of zero, as for "-0.004", has
// no digits and sign 1.
TEST_F(NumberText, RoundingTheDigitString) {
    const struct {
        const char* text;
        int n;
        const char* digits;
        int exponent;
    } cases[] = {
        {"9.996", 2, "1", 2}, {"1.2951", 2, "130", 1}, {"0.006", 2, "1", -1},
        {"0.004", 2, "", 0},  {"0.0004", 2, "4", -3},  {"123.4", 5, "1234", 3},
        {"-0.004", 2, "", 0}, {"5", 0, "5", 1},        {"15", -1, "2", 2},
    };
    for (const auto& c : cases) {
        MyDec m;
        ASSERT_EQ(m.scann(c.text, static_cast<int>(std::strlen(c.text)), 0, 0), 0);
        m.round(c.n);
        EXPECT_EQ(digitsOf(m), c.digits) << c.text << " to " << c.n;
        EXPECT_EQ(m.exponent, c.exponent) << c.text << " to " << c.n;
        if (m.count == 0) {
            EXPECT_EQ(m.sign, 1) << c.text;
        }
    }
}

// Formats a scanned text; "null" when the formatter gives none.
std::string formatted(const char* text, char kind, int width, int decimals = 0) {
    // The buffer is width+2 bytes filled with '#', and every result must fit within width
    // characters.
    MyDec m;
    m.scann(text, static_cast<int>(std::strlen(text)), 0, 0);
    std::vector<char> buf(static_cast<size_t>(width) + 2, '#');
    const char* r = kind == 'F'   ? m.formatF(buf.data(), width, decimals)
                    : kind == '2' ? m.formatF2(buf.data(), width)
                    : kind == 'G' ? m.formatG(buf.data(), width)
                                  : m.formatE(buf.data(), width);
    if (!r)
        return "null";
    EXPECT_LE(std::strlen(r), static_cast<size_t>(width)) << text;
    return r;
}

// Rounding is half up on the exact scanned digits, so 2.995 gives 3.00. When the integer digits do
// not fit, the output turns to exponent notation, or to null when even that does not fit.
TEST_F(NumberText, FixedNotation) {
    const struct {
        const char* text;
        int width;
        int decimals;
        const char* want;
    } cases[] = {
        {"3.14159", 10, 2, "3.14"},
        {"2.995", 10, 2, "3.00"},
        {"0.05", 10, 2, "0.05"},
        {"-0.5", 10, 0, "-1"},
        {"1234.5", 10, 0, "1235"},
        {"1234.5", 4, 0, "1235"},
        {"0", 10, 2, "0.00"},
        {"-12.345", 10, 2, "-12.35"},
        {"99.996", 6, 2, "100.00"},
        // No room for the carry: the last character gives way.
        {"99.996", 5, 2, "100.0"},
        {"9.96", 3, 1, "10"},
        {"0.001", 10, 2, "0.00"},
        {"-0.001", 10, 2, "-0.00"},
        {"1200", 10, 1, "1200.0"},
        // Integer digits that do not fit: exponent notation or nothing.
        {"123456", 5, 0, "1e05"},
        {"123456", 3, 0, "null"},
        {"123456", 8, 2, "1.235e05"},
        {"1234", 10, 5, "1234.00000"},
        {"0.00001234", 10, 6, "1.234e-05"},
        {"0.000012", 10, 6, "0.000012"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatted(c.text, 'F', c.width, c.decimals), c.want)
            << c.text << " width " << c.width << " decimals " << c.decimals;
    // formatF2 writes two places, and returns null for 0.00001 in width 4.
    EXPECT_EQ(formatted("12.5", '2', 10), "12.50");
    EXPECT_EQ(formatted("0.00001", '2', 4), "null");
    EXPECT_EQ(formatted("0.01", '2', 4), "0.01");
}

// A whole number gets ".0", and digits are rounded to fill the width. A number too wide or too
// small turns to exponent notation: 12345678 in width 7 gives "1.23e07".
TEST_F(NumberText, GeneralNotation) {
    const struct {
        const char* text;
        int width;
        const char* want;
    } cases[] = {
        {"3", 10, "3.0"},
        {"0.25", 10, "0.25"},
        {"-2.5", 10, "-2.5"},
        {"3", 2, "3"},
        {"3", 1, "3"},
        {"12.5", 3, "13"},
        {"1.23456", 4, "1.23"},
        {"1.23456", 5, "1.235"},
        {"9.99", 3, "10"},
        {"0.000012345", 8, "1.23e-05"},
        {"0.0012345", 8, "0.001235"},
        {"0", 5, "0.0"},
        {"1234567", 7, "1234567"},
        {"12345678", 7, "1.23e07"},
        {"1e20", 10, "1e20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatted(c.text, 'G', c.width), c.want) << c.text << " width " << c.width;
}

// The exponent takes at least two digits and a third when needed. Mantissa digits are dropped and
// rounded to fit the width: 9.99e99 in width 5 carries to "1e100". Null comes back when not even
// one digit fits.
TEST_F(NumberText, ExponentNotation) {
    const struct {
        const char* text;
        int width;
        const char* want;
    } cases[] = {
        {"1234", 10, "1.234e03"}, {"0.05", 10, "5e-02"},  {"-1234", 10, "-1.234e03"},
        {"1234", 6, "1.2e03"},    {"1234", 4, "1e03"},    {"1234", 3, "null"},
        {"9.99", 5, "1e01"},      {"9.96", 6, "1e01"},    {"1e100", 8, "1e100"},
        {"9.99e99", 5, "1e100"},  {"9.99e99", 4, "null"}, {"1e-100", 6, "1e-100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatted(c.text, 'E', c.width), c.want) << c.text << " width " << c.width;
}

TEST_F(NumberText, FormattersRefuseNonFiniteNumbers) {
    MyDec m;
    char buf[40];
    for (double x : {std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), std::nan("")}) {
        // After dblCvt of a non-finite value, all three formatters return null.
        m.dblCvt(x, 16);
        EXPECT_EQ(m.formatF(buf, 20, 2), nullptr);
        EXPECT_EQ(m.formatG(buf, 20), nullptr);
        EXPECT_EQ(m.formatE(buf, 20), nullptr);
    }
}

TEST_F(NumberText, FormattersUseTheDecimalSeparator) {
    // With "DM," the point is ',', both in the scanned text and in every formatter's output.
    setDbmoney(nullptr, "DM,");
    EXPECT_EQ(formatted("12,5", 'F', 10, 2), "12,50");
    EXPECT_EQ(formatted("99,996", 'F', 6, 2), "100,00");
    EXPECT_EQ(formatted("1234", 'E', 10), "1,234e03");
    EXPECT_EQ(formatted("3", 'G', 10), "3,0");
}

}  // namespace

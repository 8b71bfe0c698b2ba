// Decimal arithmetic: layout, rounding, addition, comparison,
// multiplication, division, powers and conversions.
#include "values/decimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Builds a decimal from "[-]digits[.digits]" without the library's
// parser: whole digits padded left and fraction digits padded right to
// full pairs; "NULL" gives the NULL decimal.
decimal dec(const std::string& text) {
    // The literal "NULL" returns the library's NULL constant before any parsing, so the sign and
    // digit steps below never see it.
    if (text == "NULL")
        return decNull;
    decimal d{};
    std::string t = text;
    d.sign = DEC_POS;
    // A leading minus only sets DEC_NEG, and the rest of the parse works on the magnitude. An
    // all-zero input such as "-0" still ends as the positive dec0 further down.
    if (!t.empty() && t[0] == '-') {
        d.sign = DEC_NEG;
        t.erase(0, 1);
    }
    // Without a point, find gives npos: substr(0, npos) keeps the whole text and the fraction
    // stays empty.
    size_t point = t.find('.');
    std::string whole = t.substr(0, point),
                frac = point == std::string::npos ? "" : t.substr(point + 1);
    // Whole-part zeros are stripped so the exponent counts only significant pairs, e.g. "007"
    // becomes "7" and then "07".
    while (!whole.empty() && whole[0] == '0')
        whole.erase(0, 1);
    // Padding the whole part on the left and the fraction on the right keeps each pair on its own
    // side of the point: "123.5" gives "0123" and "50", so the pairs are 01, 23, 50.
    if (whole.size() % 2)
        whole = "0" + whole;
    if (frac.size() % 2)
        frac += "0";
    std::string all = whole + frac;
    // The exponent is the number of base-100 pairs before the point. For "123.45" the whole part
    // "0123" gives exponent 2, which matches the stored form "{2,1,3:012345}" tested below.
    int exponent = static_cast<int>(whole.size() / 2);
    std::vector<int> pairs;
    for (size_t i = 0; i < all.size(); i += 2)
        pairs.push_back((all[i] - '0') * 10 + (all[i + 1] - '0'));
    // Leading zero pairs come from fractions such as "0.0049": the pairs 00, 49 with exponent 0
    // become the single pair 49 with exponent -1. Each pair dropped here moves the point.
    while (!pairs.empty() && pairs.front() == 0) {
        pairs.erase(pairs.begin());
        exponent--;
    }
    // Trailing zero pairs are dropped without touching the exponent. "100" gives the pairs 01, 00
    // with exponent 2, stored as "{2,1,1:01}".
    while (!pairs.empty() && pairs.back() == 0)
        pairs.pop_back();
    // Any all-zero text, with or without a sign, becomes dec0.
    if (pairs.empty())
        return dec0;
    // Trailing zero pairs are already gone here, so a text like 1 followed by 40 zeros stays
    // within the limit. A longer operand fails the test but still runs, with its surplus pairs
    // cut.
    if (pairs.size() > DEC_PAIRS)
        ADD_FAILURE() << "test operand " << text << " holds more than 16 pairs";
    pairs.resize(std::min<size_t>(pairs.size(), DEC_PAIRS));
    d.exponent = static_cast<int16_t>(exponent);
    d.count = static_cast<int16_t>(pairs.size());
    for (size_t i = 0; i < pairs.size(); i++)
        d.digits[i] = static_cast<uint8_t>(pairs[i]);
    return d;
}

// The exact stored form: "{exponent,sign,count:pairs}".
std::string raw(const decimal& d) {
    // The sign is printed as its stored number, so the expectations show 1 for positive and 0 for
    // negative.
    std::string s = "{" + std::to_string(d.exponent) + "," + std::to_string(d.sign) + "," +
                    std::to_string(d.count) + ":";
    // The loop is also bounded by DEC_PAIRS, so a damaged count cannot read past the digits array.
    for (int i = 0; i < d.count && i < DEC_PAIRS; i++) {
        char b[4];
        // %02d keeps a pair's leading zero, so the pair 1 prints as "01".
        std::snprintf(b, sizeof b, "%02d", d.digits[i]);
        s += b;
    }
    return s + "}";
}

// Plain text of a normalised decimal, for readable expectations.
std::string text(const decimal& d) {
    // The DEC_NULL sign and a zero count are handled first; the digit expansion below assumes at
    // least one pair.
    if (d.sign == DEC_NULL)
        return "NULL";
    if (d.count == 0)
        return "0";
    std::string digits;
    for (int i = 0; i < d.count; i++) {
        digits += static_cast<char>('0' + d.digits[i] / 10);
        digits += static_cast<char>('0' + d.digits[i] % 10);
    }
    // Worked example: exponent -1 with the digits "49" gives point -2 and so "0.0049"; exponent 2
    // with the digits "012345" gives "0123.45", which becomes "123.45" after the leading zero is
    // stripped.
    int point = 2 * d.exponent;  // digits before the point
    std::string s;
    if (point <= 0)
        s = "0." + std::string(-point, '0') + digits;
    else if (point >= static_cast<int>(digits.size()))
        s = digits + std::string(point - digits.size(), '0');
    else
        s = digits.substr(0, point) + "." + digits.substr(point);
    // Trailing zeros are trimmed only when a point is present, so an integer such as "100" keeps
    // them.
    if (s.find('.') != std::string::npos)
        while (s.back() == '0')
            s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    // Leading zeros are removed but the one before the point is kept, so "0.5" stays as it is.
    while (s.size() > 1 && s[0] == '0' && s[1] != '.')
        s.erase(0, 1);
    return (d.sign == DEC_NEG ? "-" : "") + s;
}

// pdeccvfix must produce the same layout as the parser above: -12345 becomes exponent 3, sign 0
// and the pairs 01 23 45.
TEST(DecimalLayout, StoredFormOfSmallValues) {
    decimal one, hundred, minus;
    pdeccvfix(1, &one);
    pdeccvfix(100, &hundred);
    pdeccvfix(-12345, &minus);
    EXPECT_EQ(raw(one), "{1,1,1:01}");
    EXPECT_EQ(raw(hundred), "{2,1,1:01}");
    EXPECT_EQ(raw(minus), "{3,0,3:012345}");
    EXPECT_EQ(raw(dec("0.5")), "{0,1,1:50}");
    EXPECT_EQ(raw(dec("123.45")), "{2,1,3:012345}");
}

// A decimal is NULL only by combination: sign 0 with no pairs is NULL, although sign 0 with pairs
// is an ordinary negative number. An out-of-range sign such as 7 is NULL even when digits are
// present.
TEST(DecimalLayout, NullTests) {
    decimal zeroFilled{};
    EXPECT_TRUE(decIsNull(&zeroFilled));  // sign 0 and no digits
    EXPECT_TRUE(decIsNull(&decNull));
    EXPECT_FALSE(decIsNull(&dec0));
    decimal odd = dec("5");
    odd.sign = 7;
    EXPECT_TRUE(decIsNull(&odd));
}

// Two leading zero pairs are removed, lowering the exponent from 3 to 1. The trailing zero pair
// inside the count is removed, cutting the count from 5 to 2. The stale 77 beyond the count is
// cleared, as the check on digits[5] confirms.
TEST(DecimalNormalize, LeadingTrailingAndStalePairs) {
    decimal d{};
    d.sign = DEC_POS;
    d.exponent = 3;
    d.count = 5;
    uint8_t pairs[] = {0, 0, 12, 34, 0, 77};  // 77 lies past the count
    std::copy(std::begin(pairs), std::end(pairs), d.digits);
    decNormalize(d);
    EXPECT_EQ(raw(d), "{1,1,2:1234}");
    EXPECT_EQ(d.digits[5], 0);

    // Zero pairs with a negative sign normalise to the positive dec0, not to a negative zero.
    decimal negZero{};
    negZero.sign = DEC_NEG;
    negZero.count = 3;
    negZero.exponent = 4;
    decNormalize(negZero);
    EXPECT_EQ(raw(negZero), raw(dec0));

    // A count past the array still normalises to the plain value 1.
    decimal tooMany = dec("1");
    tooMany.count = 40;
    decNormalize(tooMany);
    EXPECT_EQ(text(tooMany), "1");
}

// The carry 7 becomes the new leading pair 07 and the exponent rises from 16 to 17. The 16th pair,
// 12, falls off without rounding, so the text ends in "7890" followed by one zero pair.
TEST(DecimalNormalize, AccumulatorCarryDropsTheLastPair) {
    decimal sixteen = dec("12345678901234567890123456789012");
    decacc acc(sixteen);
    decimal out;
    EXPECT_EQ(pdecnormalize(acc, &out, 7), 0);
    EXPECT_EQ(text(out), "712345678901234567890123456789000");

    decimal big = sixteen;
    // decacc caps a damaged count at 16. A zero count gives an empty accumulator with exponent 0,
    // even though the source "5" had exponent 1.
    big.count = 30;  // a damaged count is capped
    decacc capped(big);
    EXPECT_EQ(capped.count, 16);
    decimal empty = dec("5");
    empty.count = 0;
    decacc none(empty);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.exponent, 0);
}

struct BinCase {
    const char* a;
    const char* b;
    const char* want;
};

// Each row is checked through the normalised text. Rows with mixed signs exercise magnitude
// subtraction with borrows; for example, 0.01 minus 10^16 borrows across every pair.
TEST(DecimalAdd, Cases) {
    const BinCase cases[] = {
        {"0.5", "0.5", "1"},
        {"1", "-1", "0"},
        {"99.99", "0.01", "100"},
        {"-99.99", "-0.01", "-100"},
        {"100", "-0.01", "99.99"},
        {"-0.01", "100", "99.99"},
        {"0.01", "-10000000000000000", "-9999999999999999.99"},
        // The addend's 17th pair still borrows from the 16 kept ones.
        {"-10000000000000000.5", "0.0000000000000001", "-10000000000000000.49999999999999"},
        {"123.45", "-200", "-76.55"},
        {"0", "-3", "-3"},
        {"NULL", "1", "NULL"},
        {"1", "NULL", "NULL"},
        // 16 pairs are kept; the 17th is cut, not rounded.
        {"999999999999999999999999999999.99", "0.01", "1000000000000000000000000000000"},
        {"99999999999999999999999999999999", "0.99", "99999999999999999999999999999999"},
        {"-99999999999999999999999999999999", "-0.99", "-99999999999999999999999999999999"},
        // An addend 17 pairs below the other vanishes; at 16 it still counts.
        {"1", "0.0000000000000000000000000000000001", "1"},
        {"1", "0.000000000000000000000000000001", "1.000000000000000000000000000001"},
    };
    for (const auto& c : cases) {
        decimal a = dec(c.a), b = dec(c.b), r;
        // NULL operands still return status 0; only the result carries NULL.
        EXPECT_EQ(pdecadd(&a, &b, &r), 0) << c.a << " + " << c.b;
        EXPECT_EQ(text(r), c.want) << c.a << " + " << c.b;
    }
    // 0.5 + 0.5 carries into a new whole pair, and the result keeps only 01 with exponent 1, with
    // no trailing zero pair.
    decimal half = dec("0.5"), r;
    pdecadd(&half, &half, &r);
    EXPECT_EQ(raw(r), "{1,1,1:01}");
    // Cancelling operands give the positive dec0 exactly, not zero with the sign of either
    // operand.
    decimal one = dec("1"), minusOne = dec("-1");
    pdecadd(&one, &minusOne, &r);
    EXPECT_EQ(raw(r), raw(dec0));
}

// The result may be the same object as either input, or as both inputs at once.
TEST(DecimalAdd, ResultMayAliasAnOperand) {
    decimal a = dec("12.5"), b = dec("0.75");
    pdecadd(&a, &b, &a);
    EXPECT_EQ(text(a), "13.25");
    pdecadd(&b, &b, &b);
    EXPECT_EQ(text(b), "1.5");
}

// The unnormalised zero must not be read as a number or as NULL; the sum still comes out as "0".
TEST(DecimalAdd, ZeroPairsCountedAsDigitsSumToZero) {
    // Zero stored with pairs in use, as a DATETIME field may hold it.
    decimal z{};
    z.sign = DEC_POS;
    z.exponent = 2;
    z.count = 2;
    decimal sum;
    EXPECT_EQ(pdecadd(&z, &z, &sum), 0);
    EXPECT_EQ(text(sum), "0");
}

// Subtraction follows addition's rules for NULL (status 0, NULL result) and for zero.
TEST(DecimalSub, Cases) {
    const BinCase cases[] = {
        {"5", "5", "0"},           {"5", "0", "5"},  // zero negated must not read as NULL
        {"0", "5", "-5"},          {"0", "0", "0"},       {"1.5", "-2.25", "3.75"},
        {"-1.5", "-2.25", "0.75"}, {"NULL", "5", "NULL"}, {"5", "NULL", "NULL"},
    };
    for (const auto& c : cases) {
        decimal a = dec(c.a), b = dec(c.b), r;
        EXPECT_EQ(pdecsub(&a, &b, &r), 0) << c.a << " - " << c.b;
        EXPECT_EQ(text(r), c.want) << c.a << " - " << c.b;
    }
    // 5 - 5 must give the stored form of dec0, with the positive sign.
    decimal five = dec("5"), r;
    pdecsub(&five, &five, &r);
    EXPECT_EQ(raw(r), raw(dec0));
}

// Sign rules and zero absorption come first; the last two rows check that the 32-pair exact
// product is cut to 16 significant pairs.
TEST(DecimalMul, Cases) {
    const BinCase cases[] = {
        {"2", "3", "6"},
        {"-1.5", "1.5", "-2.25"},
        {"-1.5", "-1.5", "2.25"},
        {"0.01", "0.01", "0.0001"},
        {"123.45", "0", "0"},
        {"NULL", "2", "NULL"},
        {"2", "NULL", "NULL"},
        // 32 + 32 digits: the exact product cut after 16 significant pairs.
        {"99999999999999999999999999999999", "99999999999999999999999999999999",
         "9999999999999999999999999999999800000000000000000000000000000000"},
        {"0.01010101010101010101010101010101", "0.01010101010101010101010101010101",
         "0.0001020304050607080910111213141516"},
    };
    for (const auto& c : cases) {
        decimal a = dec(c.a), b = dec(c.b), r;
        EXPECT_EQ(pdecmul(&a, &b, &r), 0) << c.a << " * " << c.b;
        EXPECT_EQ(text(r), c.want) << c.a << " * " << c.b;
    }
}

// The exponent is a 16-bit field: 1 stored at exponent 20000 squared needs about 40000, so it is
// reported as overflow with a NULL result. The underflow case gives dec0. For the mixed case,
// 100^19999 × 100^-20001 = 100^-2 = 0.0001.
TEST(DecimalMul, ExponentOverflowAndUnderflowAreReportedNotWrapped) {
    decimal big = dec("1"), tiny = dec("1"), r;
    big.exponent = 20000;  // 100^19999
    tiny.exponent = -20000;
    EXPECT_EQ(pdecmul(&big, &big, &r), DEC_ERR_OVERFLOW);
    EXPECT_TRUE(decIsNull(&r));
    EXPECT_EQ(pdecmul(&tiny, &tiny, &r), DEC_ERR_UNDERFLOW);
    EXPECT_EQ(raw(r), raw(dec0));
    EXPECT_EQ(pdecmul(&big, &tiny, &r), 0);
    EXPECT_EQ(text(r), "0.0001");

    // A long product chain stops at the overflow instead of wrapping.
    decimal x = dec("1000000"), acc = dec("1");
    int st = 0, steps = 0;
    while (st == 0 && steps < 100000) {
        st = pdecmul(&acc, &x, &acc);
        steps++;
    }
    EXPECT_EQ(st, DEC_ERR_OVERFLOW);
    EXPECT_EQ(steps, 65534 / 6 + 1);
}

// Quotients keep at most 16 pairs, or 32 digits. Unlike add and mul, a NULL operand here yields
// zero with status 0.
TEST(DecimalDiv, Cases) {
    const BinCase cases[] = {
        {"1", "3", "0.33333333333333333333333333333333"},
        {"2", "3", "0.66666666666666666666666666666666"},  // cut, not rounded
        {"10", "0.01", "1000"},
        {"-7", "2", "-3.5"},
        {"7", "-2", "-3.5"},
        {"0", "5", "0"},
        {"1", "7", "0.14285714285714285714285714285714"},
        {"99999999999999999999999999999999", "3", "33333333333333333333333333333333"},
        {"1", "99999999999999999999999999999999", "0.00000000000000000000000000000001"},
        {"NULL", "2", "0"},
        {"2", "NULL", "0"},
    };
    for (const auto& c : cases) {
        decimal a = dec(c.a), b = dec(c.b), q;
        EXPECT_EQ(pdecdiv(&a, &b, &q), 0) << c.a << " / " << c.b;
        EXPECT_EQ(text(q), c.want) << c.a << " / " << c.b;
    }
}

// q starts as 9 so the check proves it is overwritten with dec0. A count of 1 holding the pair 00
// is also treated as a zero divisor.
TEST(DecimalDiv, ZeroDivisorGivesStatusAndZero) {
    decimal a = dec("5"), zero = dec0, q = dec("9");
    EXPECT_EQ(pdecdiv(&a, &zero, &q), DEC_ERR_DIVZERO);
    EXPECT_EQ(raw(q), raw(dec0));
    decimal allZeroPairs = dec("5");
    allZeroPairs.digits[0] = 0;  // count 1, pair 00: a zero in disguise
    EXPECT_EQ(pdecdiv(&a, &allZeroPairs, &q), DEC_ERR_DIVZERO);
}

// The two leading zero pairs must not shift the quotient's exponent: 7 / 2 still comes out as 3.5.
TEST(DecimalDiv, DivisorWithLeadingZeroPairsIsNormalisedFirst) {
    // 2 stored as {exponent 3, count 3, 00 00 02}, as inside a DATETIME.
    decimal two{};
    two.sign = DEC_POS;
    two.exponent = 3;
    two.count = 3;
    two.digits[2] = 2;
    decimal seven = dec("7"), q;
    EXPECT_EQ(pdecdiv(&seven, &two, &q), 0);
    EXPECT_EQ(text(q), "3.5");
}

// 100^29999 divided by 100^-30001 needs an exponent near 60000, which is outside the 16-bit range.
// Overflow gives NULL; the reversed division underflows to dec0.
TEST(DecimalDiv, QuotientOutsideTheExponentRange) {
    decimal big = dec("1"), tiny = dec("1"), q;
    big.exponent = 30000;
    tiny.exponent = -30000;
    EXPECT_EQ(pdecdiv(&big, &tiny, &q), DEC_ERR_OVERFLOW);
    EXPECT_TRUE(decIsNull(&q));
    EXPECT_EQ(pdecdiv(&tiny, &big, &q), DEC_ERR_UNDERFLOW);
    EXPECT_EQ(raw(q), raw(dec0));
}

// Every comparison returns only -1, 0 or 1. NULL is less on either side, so NULL against NULL is
// also -1.
TEST(DecimalCmp, Cases) {
    const struct {
        const char* a;
        const char* b;
        int want;
    } cases[] = {
        {"1", "2", -1},
        {"2", "1", 1},
        {"1.5", "1.5", 0},
        {"-1", "1", -1},
        {"1", "-1", 1},
        {"-2", "-1", -1},
        {"1.5", "1.55", -1},
        {"-1.5", "-1.55", 1},
        {"100", "99.99", 1},
        {"0", "0", 0},
        {"0", "-5", 1},
        {"-5", "0", -1},
        // One side zero: the order only, never a count difference.
        {"0", "12345678901234567890", -1},
        {"12345678901234567890", "0", 1},
        {"NULL", "1", -1},
        {"1", "NULL", -1},
        {"NULL", "NULL", -1},
    };
    for (const auto& c : cases) {
        decimal a = dec(c.a), b = dec(c.b);
        EXPECT_EQ(pdeccmp(&a, &b), c.want) << c.a << " <=> " << c.b;
    }
    // Leading zero pairs do not disturb the order.
    decimal two{};
    two.sign = DEC_POS;
    two.exponent = 2;
    two.count = 2;
    two.digits[1] = 2;
    decimal three = dec("3");
    EXPECT_EQ(pdeccmp(&two, &three), -1);
}

// 1.5 returns 1; zero keeps its positive sign and NULL stays NULL.
TEST(DecimalNeg, FlipsOnlyValuesWithDigits) {
    decimal a = dec("1.5"), r;
    EXPECT_EQ(pdecneg(&a, &r), 1);
    EXPECT_EQ(text(r), "-1.5");
    pdecneg(&dec0, &r);
    EXPECT_EQ(raw(r), raw(dec0));
    pdecneg(&decNull, &r);
    EXPECT_TRUE(decIsNull(&r));
}

// Each case runs twice, through pdecround into a separate output and through decRound in place
// with precision 32, and the two stored forms must match. Halves round away from zero, and
// "-0.0049" gives "0", not "-0".
TEST(DecimalRound, FixedScaleCases) {
    const struct {
        const char* in;
        int scale;
        const char* want;
    } cases[] = {
        {"1.995", 2, "2"},   {"99.995", 2, "100"},  {"0.00004", 2, "0"},  {"1.25", 1, "1.3"},
        {"1.24", 1, "1.2"},  {"-1.25", 1, "-1.3"},  {"0.005", 2, "0.01"}, {"0.0049", 2, "0"},
        {"-0.0049", 2, "0"}, {"123.456", 0, "123"}, {"123.5", 0, "124"},  {"0.5", 0, "1"},
        {"1.5", 5, "1.5"},   {"0.0095", 2, "0.01"}, {"9.9999", 3, "10"},
    };
    for (const auto& c : cases) {
        decimal d = dec(c.in), out;
        EXPECT_EQ(pdecround(&d, &out, c.scale), 0);
        EXPECT_EQ(text(out), c.want) << c.in << " to " << c.scale;
        decimal inPlace = dec(c.in);
        decRound(&inPlace, 32, c.scale);
        EXPECT_EQ(raw(inPlace), raw(out)) << c.in << " to " << c.scale;
    }
    // With precision 16, the carry out of rounding is normalised. 1.995 becomes the single pair
    // 02; 99.995 becomes 100, gaining a pair of exponent.
    decimal d = dec("1.995");
    decRound(&d, 16, 2);
    EXPECT_EQ(raw(d), "{1,1,1:02}");
    d = dec("99.995");
    decRound(&d, 16, 2);
    EXPECT_EQ(raw(d), "{2,1,1:01}");
    d = dec("0.00004");
    decRound(&d, 16, 2);
    EXPECT_EQ(raw(d), raw(dec0));
    // A NULL input returns status 0 and a NULL output.
    decimal nul = decNull, out;
    EXPECT_EQ(pdecround(&nul, &out, 2), 0);
    EXPECT_TRUE(decIsNull(&out));
}

// With scale 255 these round at the given count of significant digits: 0.0012355 to 4 digits gives
// 0.001236, and 95 to 1 digit carries up to 100.
TEST(DecimalRound, SignificantDigitCases) {
    const struct {
        const char* in;
        int precision;
        const char* want;
    } cases[] = {
        {"10.46", 3, "10.5"},         {"9.46", 2, "9.5"},      {"9.44", 2, "9.4"},
        {"99.96", 3, "100"},          {"123456", 2, "120000"}, {"0.012345", 3, "0.0123"},
        {"0.0012355", 4, "0.001236"}, {"5", 1, "5"},           {"95", 1, "100"},
    };
    for (const auto& c : cases) {
        decimal d = dec(c.in);
        decRound(&d, c.precision, 255);
        EXPECT_EQ(text(d), c.want) << c.in << " to " << c.precision << " digits";
    }
}

// Rounding 0.995 to 2 digits carries into a new pair, which would push the exponent past
// INT16_MAX. The status is overflow and the value becomes NULL.
TEST(DecimalRound, CarryAtTheTopOfTheExponentRange) {
    decimal d = dec("0.995");
    d.exponent = INT16_MAX;
    EXPECT_EQ(decRound(&d, 2, 255), DEC_ERR_OVERFLOW);
    EXPECT_TRUE(decIsNull(&d));
}

// INT32_MIN is even, so -1 to that power is 1. 0^0 is 1, while 0 to a negative power reports
// division by zero with the value 0. NULL gives NULL with status 0 for every exponent.
TEST(DecimalPow, Cases) {
    const struct {
        const char* a;
        int32_t n;
        int status;
        const char* want;
    } cases[] = {
        {"2", 0, 0, "1"},
        {"2", 10, 0, "1024"},
        {"2", -2, 0, "0.25"},
        {"1.5", 3, 0, "3.375"},
        {"-2", 3, 0, "-8"},
        {"-1", INT32_MAX, 0, "-1"},
        {"-1", INT32_MIN, 0, "1"},
        {"1", INT32_MAX, 0, "1"},
        {"0", 5, 0, "0"},
        {"0", 0, 0, "1"},
        {"0", -1, DEC_ERR_DIVZERO, "0"},
        {"NULL", 2, 0, "NULL"},
        {"NULL", -2, 0, "NULL"},
        {"NULL", 0, 0, "NULL"},
        {"10", INT32_MAX, DEC_ERR_OVERFLOW, "NULL"},
        {"10", INT32_MIN, DEC_ERR_UNDERFLOW, "0"},
        {"0.1", INT32_MAX, DEC_ERR_UNDERFLOW, "0"},
    };
    for (const auto& c : cases) {
        decimal a = dec(c.a), r;
        EXPECT_EQ(pdecpow(&a, c.n, &r), c.status) << c.a << " ** " << c.n;
        EXPECT_EQ(text(r), c.want) << c.a << " ** " << c.n;
    }
}

// pdeccvint and pdeccvshort read INT32_MIN and INT16_MIN as NULL, while pdeccvfix converts
// INT32_MIN as an ordinary number.
TEST(DecimalConvert, IntegersToDecimal) {
    decimal d;
    pdeccvint(INT32_MIN, &d);
    EXPECT_TRUE(decIsNull(&d));
    pdeccvshort(INT16_MIN, &d);
    EXPECT_TRUE(decIsNull(&d));
    pdeccvfix(INT32_MIN, &d);  // the magnitude does not overflow
    EXPECT_EQ(text(d), "-2147483648");
    pdeccvfix(100, &d);
    EXPECT_EQ(raw(d), "{2,1,1:01}");
    pdeccvfix(0, &d);
    EXPECT_EQ(raw(d), raw(dec0));
    pdeccvint(INT32_MAX, &d);
    EXPECT_EQ(text(d), "2147483647");
    pdeccvshort(-32767, &d);
    EXPECT_EQ(text(d), "-32767");
}

// Fractions are cut toward zero. ±2147483648 is rejected because INT32_MIN is the NULL value, and
// on an error the target keeps its prior value 7. NULL gives INT32_MIN with status 0.
TEST(DecimalConvert, DecimalToIntegers) {
    const struct {
        const char* in;
        int status;
        int32_t want;
    } longs[] = {
        {"2147483647.9", 0, 2147483647},
        {"2147483648", DEC_ERR_LONG, 7},
        {"2100000000", 0, 2100000000},
        {"-2147483647.9", 0, -2147483647},
        {"-2147483648", DEC_ERR_LONG, 7},
        {"-12.9", 0, -12},
        {"0.99", 0, 0},
        {"1e40", DEC_ERR_LONG, 7},
        {"NULL", 0, INT32_MIN},
    };
    for (const auto& c : longs) {
        // "1e40" is not parsed by dec, so it is built as 1 followed by 40 zeros; that is one pair
        // at exponent 21.
        decimal d = std::string(c.in) == "1e40" ? dec("1" + std::string(40, '0')) : dec(c.in);
        int32_t v = 7;
        EXPECT_EQ(decToLong(&d, &v), c.status) << c.in;
        EXPECT_EQ(v, c.want) << c.in;
        v = 7;
        EXPECT_EQ(pdectoint(&d, &v), c.status) << c.in;
        EXPECT_EQ(v, c.want) << c.in;
    }
    const struct {
        const char* in;
        int status;
        int16_t want;
    } shorts[] = {
        {"32767.5", 0, 32767},       {"-32767", 0, -32767}, {"-32768", DEC_ERR_SHORT, 7},
        {"32768", DEC_ERR_SHORT, 7}, {"-1.5", 0, -1},       {"NULL", 0, INT16_MIN},
    };
    for (const auto& c : shorts) {
        decimal d = dec(c.in);
        int16_t v = 7;
        EXPECT_EQ(decToShort(&d, &v), c.status) << c.in;
        EXPECT_EQ(v, c.want) << c.in;
    }
    // 0.5 at exponent -3 is far below 1, so it converts to 0 with status 0.
    decimal small = dec("0.5");
    small.exponent = -3;
    int32_t v = 9;
    EXPECT_EQ(pdectofix(&small, &v), 0);
    EXPECT_EQ(v, 0);
}

// The results keep at most the source type's shortest round-trip digits: 1/3 as a double gives 16
// threes, and as a float gives "0.33333334". 1e300 is 100^150, stored as the pair 01 at exponent
// 151.
TEST(DecimalConvert, FloatingPointToDecimal) {
    const struct {
        double x;
        const char* want;
    } cases[] = {
        {0.1, "0.1"},
        {123.45, "123.45"},
        {-2.5, "-2.5"},
        {1.0 / 3, "0.3333333333333333"},
        {5, "5"},
        {0.05, "0.05"},
        {1e20, "100000000000000000000"},
        {-0.0, "0"},
    };
    for (const auto& c : cases) {
        decimal d;
        EXPECT_EQ(pdeccvdbl(c.x, &d), 0);
        EXPECT_EQ(text(d), c.want) << c.x;
    }
    decimal d;
    EXPECT_EQ(pdeccvdbl(0.05, &d), 0);
    EXPECT_EQ(raw(d), "{0,1,1:05}");  // odd point position: a one-digit pair
    EXPECT_EQ(pdeccvflt(0.1f, &d), 0);
    EXPECT_EQ(text(d), "0.1");
    EXPECT_EQ(pdeccvflt(1.0f / 3, &d), 0);
    EXPECT_EQ(text(d), "0.33333334");
    EXPECT_EQ(pdeccvdbl(1e300, &d), 0);
    EXPECT_EQ(d.exponent, 151);

    // Only NaN and the all-ones pattern map to NULL with status 0; infinities report overflow and
    // also leave NULL.
    EXPECT_EQ(pdeccvdbl(std::numeric_limits<double>::quiet_NaN(), &d), 0);
    EXPECT_TRUE(decIsNull(&d));
    double floatNull;
    std::memset(&floatNull, 0xff, sizeof floatNull);  // FLOAT NULL
    EXPECT_EQ(pdeccvdbl(floatNull, &d), 0);
    EXPECT_TRUE(decIsNull(&d));
    EXPECT_EQ(pdeccvdbl(std::numeric_limits<double>::infinity(), &d), DEC_ERR_OVERFLOW);
    EXPECT_TRUE(decIsNull(&d));
    EXPECT_EQ(pdeccvflt(-std::numeric_limits<float>::infinity(), &d), DEC_ERR_OVERFLOW);
}

// Huge exponents give infinity and tiny ones give 0; the status of pdectodbl is not checked.
TEST(DecimalConvert, DecimalToFloatingPoint) {
    const struct {
        const char* in;
        double want;
    } cases[] = {
        {"123.45", 123.45},
        {"-0.001", -0.001},
        {"0", 0},
        {"12345678901234567890", 12345678901234567890.0},
        {"0.3333333333333333", 0.3333333333333333},
    };
    for (const auto& c : cases) {
        decimal d = dec(c.in);
        double v;
        pdectodbl(&d, &v);
        EXPECT_EQ(v, c.want) << c.in;
    }
    decimal d = dec("0.1");
    float f;
    pdectoflt(&d, &f);
    EXPECT_EQ(f, 0.1f);
    d.exponent = 30000;
    double v;
    pdectodbl(&d, &v);
    EXPECT_TRUE(std::isinf(v));
    d.exponent = -30000;
    pdectodbl(&d, &v);
    EXPECT_EQ(v, 0);
}

}  // namespace

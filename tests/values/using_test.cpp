// USING picture layout of numbers.
#include "values/using.h"
#include "values/mydec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class Picture : public ::testing::Test {
protected:
    void SetUp() override { setDbmoney(nullptr, nullptr); }
    void TearDown() override { setDbmoney(nullptr, nullptr); }
};

// Lays the number text out by the picture as the USING operator does:
// places counted before and after the ".", the number rounded to the
// fraction places.
std::string using_(const char* number, const char* pic, int width = 64) {
    int intPlaces = 0, fracPlaces = 0;
    bool fraction = false;
    for (const char* p = pic; *p; p++) {
        if (*p == '.')
            fraction = true;
        else if (usingIsPlace(*p))
            (fraction ? fracPlaces : intPlaces)++;
    }
    MyDec m;
    EXPECT_EQ(m.scann(number, static_cast<int>(std::strlen(number)), 0, 0), 0) << number;
    m.round(fracPlaces);
    char out[128];
    std::memset(out, '?', sizeof out);
    int n = m.picture(out, width, pic, intPlaces);
    EXPECT_LE(n, width) << number << " USING " << pic;
    return std::string(out, n > 0 ? n : 0);
}

struct Case {
    const char* number;
    const char* picture;
    const char* want;
};

void expectCases(const Case* cases, size_t n) {
    for (size_t i = 0; i < n; i++)
        EXPECT_EQ(using_(cases[i].number, cases[i].picture), cases[i].want)
            << cases[i].number << " USING \"" << cases[i].picture << "\"";
}

TEST_F(Picture, EveryPictureCharacter) {
    const Case cases[] = {
        // '#': blank fill; '.': the decimal separator, fraction digits.
        {"1234.5", "######.##", "  1234.50"},
        {"0.05", "#.##", " .05"},
        {"0", "###", "   "},
        {"0", "###.##", "   .00"},
        // '&': zero fill, also before a ",".
        {"5", "&&&&", "0005"},
        {"0.05", "&.&&", "0.05"},
        {"5", "&&,&&&", "000005"},
        // '*': asterisk fill.
        {"12.5", "***#.##", "**12.50"},
        {"12", "**,***", "****12"},
        // '<': left-justified.
        {"12", "<<<<&", "12"},
        {"0", "<<<<&", "0"},
        {"1234", "<,<<<,<<#", "1,234"},
        // ',': the thousands separator once a digit has been shown.
        {"1234567", "#,###,###", "1,234,567"},
        {"12", "#,###", "   12"},
        // '$': floating currency left of the first digit.
        {"1234.5", "$$$,$$#.##", " $1,234.50"},
        {"5", "$$$,$$#.##", "     $5.00"},
        {"0.5", "$$$.##", "  $.50"},
        {"5", "$&&&", "$005"},
        {"12", "$$$", "$12"},  // the place left of the digits is the first one
        // '(' and ')': parentheses around negative numbers.
        {"-12", "((((#)", "  (12)"},
        {"12", "((((#)", "   12 "},
        {"-12", "(###)", "( 12)"},
        // '-' and '+': floating signs, the one nearest the digits stays.
        {"-5", "---#", "  -5"},
        {"5", "---#", "   5"},
        {"5", "+++#", "  +5"},
        {"-5", "+++#", "  -5"},
        {"-1234", "--,--#", "-1,234"},
        {"-12", "--,--#", "   -12"},
        {"12", "++,++#", "   +12"},
        // Literals are copied.
        {"1234", "##/##", "12/34"},
        {"42", "No ###", "No  42"},
        // A negative number without sign places shows its digits only.
        {"-5", "###", "  5"},
        // Rounding to the picture's decimals, half up.
        {"2.675", "#.##", "2.68"},
        {"-2.675", "-#.##", "-2.68"},
        {"9.995", "##.##", "10.00"},
        {"0.004", "-#.##", "  .00"},
    };
    expectCases(cases, std::size(cases));
}

TEST_F(Picture, OverflowGivesAsterisks) {
    const Case cases[] = {
        {"123456", "###.##", "******"}, {"123", "$$$", "***"},  // no place left for the currency
        {"-123", "--#", "***"},                                 // the sign places all hold digits
        {"-1234", "((#)", "****"},      {"1000", "###", "***"},
        {"99.995", "##.##", "*****"},  // rounding adds a digit
        {"12", ".##", "***"},
    };
    expectCases(cases, std::size(cases));
    EXPECT_EQ(using_("12", "#####", 3), "***");  // the output reaches the width
    EXPECT_EQ(using_("12", "###", 0), "");
}

TEST_F(Picture, FormatSeparatorsAndCurrencyTexts) {
    setDbmoney("EUR :.:,:", nullptr);
    EXPECT_EQ(using_("1234.5", "$$$,$$#.##"), " EUR 1.234,50");
    EXPECT_EQ(using_("1234.5", "#,###.##"), "1.234,50");
    // Three currency characters take three places: the digits move right.
    setDbmoney("EUR:,:.:", nullptr);
    EXPECT_EQ(using_("5", "$$$$#.##"), "   EUR5.00");
    EXPECT_EQ(using_("5", "$$$$#.##", 9), "********");
    // No front currency: the place left of the first digit goes.
    setDbmoney(nullptr, ",EUR");
    EXPECT_EQ(using_("5", "$$$#.##"), "  5,00");
    setDbmoney(nullptr, "DM,");
    EXPECT_EQ(using_("1234.5", "$$,$$$,$$#.##"), "    DM1.234,50");
}

TEST(PictureNull, NullPictureWritesNothing) {
    MyDec m;
    m.intCvt(5, 16);
    char out[8];
    EXPECT_EQ(m.picture(out, 8, nullptr, 0), 0);
}

}  // namespace

// Numbers to text for display: DECIMAL, MONEY, SMALLFLOAT and FLOAT.
#include "values/numfmt.h"

#include "values/decimal.h"
#include "values/field.h"
#include "values/mydec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Each test starts and ends with setDbmoney(nullptr, nullptr), so the currency texts a MoneyToText
// case sets cannot reach the tests that follow. With these defaults MONEY shows a leading "$" and
// a "." separator.
class NumberDisplay : public ::testing::Test {
protected:
    void SetUp() override { setDbmoney(nullptr, nullptr); }
    void TearDown() override { setDbmoney(nullptr, nullptr); }
};

// Parses with the full strlen length. A failed parse is only a non-fatal expectation that names
// the text, and the decimal is returned anyway, so the case that uses it fails on its own
// expectation.
decimal dec(const char* text) {
    decimal d;
    EXPECT_EQ(ascToDecimal(&d, text, static_cast<int>(std::strlen(text)), 0, 0), 0) << text;
    return d;
}

// Calls a formatter on a buffer of exactly `width` characters followed by
// guard bytes; "-1" when it gives -1, "NULL" when it gives 0.
template <class F>
std::string shown(int width, F call) {
    // Eight '~' guard bytes follow the width, so a formatter that writes up to eight bytes past
    // the width is caught by the loop below.
    std::vector<char> buf(static_cast<size_t>(width) + 8, '~');
    int n = call(buf.data(), width);
    for (size_t i = static_cast<size_t>(width); i < buf.size(); i++)
        EXPECT_EQ(buf[i], '~') << "written past the width " << width;
    // Any negative result comes back as its digits, so a -1 from the formatter compares equal to
    // the string "-1".
    if (n < 0)
        return std::to_string(n);
    if (n == 0)
        return "NULL";
    EXPECT_LE(n, width);
    return std::string(buf.data(), static_cast<size_t>(n));
}

// These cases show that scale -1 keeps every digit with at least one fraction digit ("3" gives
// "3.0"). Scale 255 rounds like scale 2, and halves round away from zero ("-0.5" at scale 0 gives
// "-1"). If the fixed form is too wide, the exponent form is used, and -1 means even that does not
// fit.
TEST_F(NumberDisplay, DecimalToText) {
    const struct {
        const char* value;
        int width;
        int scale;
        const char* want;
    } cases[] = {
        {"123.456", 10, 2, "123.46"},
        {"123.456", 10, 0, "123"},
        {"-0.5", 10, 0, "-1"},
        {"123.456", 10, -1, "123.456"},
        {"3", 10, -1, "3.0"},
        {"12.345", 10, 255, "12.35"},
        {"123456", 5, 2, "1e05"},
        {"123456", 3, 2, "-1"},
        {"0", 6, 2, "0.00"},
        {"1e40", 60, 2, "10000000000000000000000000000000000000000.00"},
    };
    for (const auto& c : cases) {
        decimal d = dec(c.value);
        EXPECT_EQ(shown(c.width, [&](char* b, int w) { return decimalToAsc(b, w, &d, c.scale); }),
                  c.want)
            << c.value << " width " << c.width << " scale " << c.scale;
    }
    // An all-zero decimal prints as NULL, the same as decNull.
    decimal zeroFilled{};
    EXPECT_EQ(shown(10, [&](char* b, int w) { return decimalToAsc(b, w, &decNull, 2); }), "NULL");
    EXPECT_EQ(shown(10, [&](char* b, int w) { return decimalToAsc(b, w, &zeroFilled, 2); }),
              "NULL");
    // A field wider than the work buffer still gets the text.
    decimal d = dec("-42.5");
    // With width 2000 the call must still produce the short text and leave the guard bytes after
    // the 2000th character untouched.
    EXPECT_EQ(shown(2000, [&](char* b, int w) { return decimalToAsc(b, w, &d, 2); }), "-42.50");
}

// In these cases the dbmoney text is a front currency, then an optional separator character, then
// a back currency. "DM," gives front "DM" and separator ",". ",EUR" gives separator "," and back
// "EUR". "." leaves the front text empty.
TEST_F(NumberDisplay, MoneyToText) {
    const struct {
        const char* dbmoney;
        const char* value;
        int width;
        const char* want;
    } cases[] = {
        {nullptr, "12.5", 8, "$12.50"},
        {"DM,", "12.5", 8, "DM12,50"},
        {"L", "12.5", 8, "L12.50"},
        {",EUR", "12.5", 8, "12,50EUR"},
        // Too narrow for the fixed form: the formatter's exponent form.
        {nullptr, "12.5", 5, "$1e01"},
        {",EUR", "123.45", 8, "1e02EUR"},
        // No room at all beside the currency: the plain number.
        {"DMARK,", "12.5", 5, "12,50"},
        {"DMARK,", "12.5", 4, "1e01"},
        // An empty front text must not widen the field.
        {".", "123.45", 6, "123.45"},
        {".", "1234.5", 6, "1.2e03"},
        {".", "1234.5", 2, "-1"},
    };
    for (const auto& c : cases) {
        // The setting is changed for each case and stays in effect until the fixture resets it.
        setDbmoney(nullptr, c.dbmoney);
        decimal d = dec(c.value);
        EXPECT_EQ(shown(c.width, [&](char* b, int w) { return moneyToAsc(b, w, &d, 2); }), c.want)
            << (c.dbmoney ? c.dbmoney : "-") << " " << c.value << " width " << c.width;
    }
    // A zero decimal whose sign is DEC_NEG is also shown as NULL by the money formatter.
    decimal negZero{};
    negZero.sign = DEC_NEG;
    EXPECT_EQ(shown(10, [&](char* b, int w) { return moneyToAsc(b, w, &negZero, 2); }), "NULL");
}

TEST_F(NumberDisplay, FloatingPointToText) {
    // Both float and double use the all-ones bit pattern as their NULL value.
    float floatNull;
    std::memset(&floatNull, 0xff, sizeof floatNull);
    double doubleNull;
    std::memset(&doubleNull, 0xff, sizeof doubleNull);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(shown(14, [&](char* b, int w) { return dblToAsc(b, w, doubleNull); }), "NULL");
    EXPECT_EQ(shown(14, [&](char* b, int w) { return fltToAsc(b, w, floatNull); }), "NULL");
    // dblToAsc gives the shortest text that reads back as the value, so 0.1 + 0.2 shows "0.3", and
    // whole numbers keep ".0". The *ToCharF forms always show two fraction digits.
    EXPECT_EQ(shown(14, [&](char* b, int w) { return dblToAsc(b, w, 0.1 + 0.2); }), "0.3");
    EXPECT_EQ(shown(14, [&](char* b, int w) { return dblToAsc(b, w, 3); }), "3.0");
    EXPECT_EQ(shown(14, [&](char* b, int w) { return dblToAsc(b, w, -1e20); }), "-1e20");
    EXPECT_EQ(shown(14, [&](char* b, int w) { return fltToAsc(b, w, 0.1f); }), "0.1");
    EXPECT_EQ(shown(14, [&](char* b, int w) { return fltToAsc(b, w, 1.0f / 3); }), "0.33333334");
    EXPECT_EQ(shown(14, [&](char* b, int w) { return dblToCharF(b, w, 2.5); }), "2.50");
    EXPECT_EQ(shown(14, [&](char* b, int w) { return dblToCharF(b, w, 1234567.891); }),
              "1234567.89");
    EXPECT_EQ(shown(14, [&](char* b, int w) { return fltToCharF(b, w, 2.5f); }), "2.50");
    // Infinities and NaNs never hang and never show digits.
    EXPECT_EQ(shown(14, [&](char* b, int w) { return dblToAsc(b, w, inf); }), "-1");
    EXPECT_EQ(shown(14, [&](char* b, int w) { return dblToCharF(b, w, -inf); }), "-1");
    EXPECT_EQ(shown(14, [&](char* b, int w) { return dblToCharF(b, w, std::nan("")); }), "-1");
    EXPECT_EQ(
        shown(14, [&](char* b,
                      int w) { return fltToCharF(b, w, std::numeric_limits<float>::infinity()); }),
        "-1");
}

TEST_F(NumberDisplay, NumericFieldsByType) {
    // The 24 aligned bytes are large enough for a decimal, a double or a float; each block below
    // copies a new value over them.
    alignas(8) char storage[24];
    // Builds a new FieldType and Field on every call, so the same bytes are read as whichever type
    // and qualifier the case names.
    auto run = [&](Type t, int32_t qual, int width) {
        FieldType ft{t, 22, qual, nullptr, nullptr};
        Field f{storage, &ft};
        return shown(width, [&](char* b, int w) { return numFieldToAsc(b, w, &f); });
    };
    decimal d = dec("1234.5678");
    std::memcpy(storage, &d, sizeof d);
    EXPECT_EQ(run(TY_DECIMAL, 0, 12), "1234.57");
    // The decimal qualifier's scale sets the places, 3 here. Scale 255 and qualifier 0 both fall
    // back to 2 places.
    EXPECT_EQ(run(TY_DECIMAL, qualDecMake(10, 3), 12), "1234.568");
    EXPECT_EQ(run(TY_DECIMAL, qualDecMake(10, 255), 12), "1234.57");
    EXPECT_EQ(run(TY_MONEY, 0, 12), "$1234.57");
    EXPECT_EQ(run(TY_MONEY, 0, 7), "$1.2e03");
    // Unlike moneyToAsc, the field path does not drop the currency to make the number fit. The
    // result is -1.
    EXPECT_EQ(run(TY_MONEY, 0, 1), "-1");  // no fallback to the plain number
    double x = 2.25;
    std::memcpy(storage, &x, sizeof x);
    EXPECT_EQ(run(TY_FLOAT, 0, 10), "2.25");
    float y = 0.5f;
    std::memcpy(storage, &y, sizeof y);
    EXPECT_EQ(run(TY_SMALLFLOAT, 0, 10), "0.5");
    int32_t i = 7;
    std::memcpy(storage, &i, sizeof i);
    // numFieldToAsc does not format INTEGER fields, so the result is 0 and shows as "NULL".
    EXPECT_EQ(run(TY_INTEGER, 0, 10), "NULL");
}

}  // namespace

namespace {

// A value of any scalar type over its own storage, for USING.
struct Value {
    // field is built from the addresses of this object's own storage and type, so a Value should
    // be used where it was constructed, not copied.
    alignas(8) char storage[32] = {};
    FieldType type{};
    Field field{};
    Value(Type t, int len, int32_t qual = 0) {
        type = FieldType{t, len, qual, nullptr, nullptr};
        field = Field{storage, &type};
    }
};

// The default width of 64 is wider than every picture used here, so the picture alone sets the
// length of the text.
std::string usingText(const Field& f, const char* picture, int width = 64) {
    return shown(width, [&](char* b, int w) { return fieldToCharUsing(b, w, &f, picture); });
}

// The pictures cover a floating "$", a leading "-" that shows for negatives, "(" signs around
// negatives, "<" for left alignment, and "&" for zero fill. A CHAR value holding "  42.5  " is
// read as a number, and a DATE day number is formatted through dd, mm and yyyy.
TEST_F(NumberDisplay, UsingByValueType) {
    Value dec(TY_DECIMAL, 22), money(TY_MONEY, 22), integer(TY_INTEGER, 4),
        smallint(TY_SMALLINT, 2), dbl(TY_FLOAT, 8), flt(TY_SMALLFLOAT, 4), chr(TY_CHAR, 9),
        date(TY_DATE, 4);
    decimal d = ::dec("1234.5");
    std::memcpy(dec.storage, &d, sizeof d);
    d = ::dec("-2.675");
    std::memcpy(money.storage, &d, sizeof d);
    fieldStore<int32_t>(integer.storage, -12);
    fieldStore<int16_t>(smallint.storage, 12);
    fieldStore<double>(dbl.storage, 3.14159);
    fieldStore<float>(flt.storage, 0.5f);
    std::memcpy(chr.storage, "  42.5  ", 9);
    fieldStore<int32_t>(date.storage, 36518);  // 25 December 1999
    EXPECT_EQ(usingText(dec.field, "$$$,$$#.##"), " $1,234.50");
    // -2.675 rounds to 2.68, so halves round up in magnitude here.
    EXPECT_EQ(usingText(money.field, "-$$#.##"), "- $2.68");  // rounded half up
    EXPECT_EQ(usingText(integer.field, "((((#)"), "  (12)");
    EXPECT_EQ(usingText(smallint.field, "<<<<&"), "12");
    EXPECT_EQ(usingText(dbl.field, "##.###"), " 3.142");
    EXPECT_EQ(usingText(flt.field, "&.&&"), "0.50");
    EXPECT_EQ(usingText(chr.field, "###.##"), " 42.50");
    EXPECT_EQ(usingText(date.field, "dd/mm/yyyy"), "25/12/1999");
    EXPECT_EQ(usingText(date.field, "yyyy-mm-dd"), "1999-12-25");
}

TEST_F(NumberDisplay, UsingPlacesNullsAndWidths) {
    Value dec(TY_DECIMAL, 22), integer(TY_INTEGER, 4);
    decimal d = ::dec("123.456");
    std::memcpy(dec.storage, &d, sizeof d);
    // "##&.&&": three integer places and two fraction places.
    EXPECT_EQ(usingText(dec.field, "##&.&&"), "123.46");
    // Only two integer places cannot hold 123, so the whole five-character picture is filled with
    // '*'.
    EXPECT_EQ(usingText(dec.field, "#&.&&"), "*****");
    std::memcpy(dec.storage, &decNull, sizeof decNull);
    // A NULL value gives blanks as wide as the picture. INT32_MIN is the INTEGER NULL.
    EXPECT_EQ(usingText(dec.field, "##&.&&"), "      ");
    fieldStore<int32_t>(integer.storage, INT32_MIN);  // NULL
    EXPECT_EQ(usingText(integer.field, "###"), "   ");
    // With width 3, only the first three picture characters are used, so NULL gives three blanks.
    EXPECT_EQ(usingText(integer.field, "#####", 3), "   ");
    fieldStore<int32_t>(integer.storage, 12);
    // Only the picture's first width characters count places: the number
    // does not fit what is left.
    EXPECT_EQ(usingText(integer.field, "#####", 3), "***");
    // A null or empty picture produces no text, so the result is 0 and shows as "NULL".
    EXPECT_EQ(usingText(integer.field, nullptr), "NULL");
    EXPECT_EQ(usingText(integer.field, ""), "NULL");
    // Characters that are not placeholders, such as "Nr ", are copied as they stand.
    EXPECT_EQ(usingText(integer.field, "Nr ##"), "Nr 12");
}

}  // namespace

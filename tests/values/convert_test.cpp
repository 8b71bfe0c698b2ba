// Assignment with conversion over the source x target pairs, text input,
// records and arrays, substring targets and truth values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "valuekit.h"
#include "values/date.h"

using namespace valuekit;

namespace {

// Conversion tests run under the MdyDates fixture, so date texts such as "12/25/1999" read as
// month/day/year.
class ConvertTest : public MdyDates {};

// A target with a known value, so that "left unchanged" can be seen.
Val target(Type t, int len, int qual = 0) {
    // Seeds numeric and DATE targets with 99 (DECIMAL and MONEY with decimal 99). A row can then
    // tell a target that assign left untouched (99) from one it wrote. Other types keep what typed
    // gave them.
    Val v = typed(t, len, qual);
    switch (t) {
        case TY_SMALLINT:
            fieldStore<int16_t>(v.store, 99);
            break;
        case TY_INTEGER:
        case TY_DATE:
            fieldStore<int32_t>(v.store, 99);
            break;
        case TY_SMALLFLOAT:
            fieldStore<float>(v.store, 99);
            break;
        case TY_FLOAT:
            fieldStore<double>(v.store, 99);
            break;
        case TY_DECIMAL:
        case TY_MONEY: {
            decimal d = decOf("99");
            // The decimal is parsed from text, then copied byte for byte, because store is raw
            // bytes.
            std::memcpy(v.store, &d, sizeof d);
            break;
        }
        default:
            break;
    }
    return v;
}

// A source, a seeded target, the status assign must return, and show()'s rendering of the target
// afterwards.
struct Row {
    const char* what;
    Val src;
    Val dst;
    int status;
    std::string expect;
};

// Qualifier for DECIMAL(5,2). The rows show 123.456 rounding to 123.46, while 1234.5 fails the
// precision check.
const int DEC52 = qualDecMake(5, 2);
// Interval qualifier with DAY and HOUR units. INTERVAL results render under it as "   5 03".
const int IV_DAY3_HOUR = qualDtMake(5, DU_DAY, DU_HOUR);
const int DT_YEAR_SECOND = qualDtMake(14, DU_YEAR, DU_SECOND);

// Every source type into every scalar target: a value, NULL, a value out of
// range and text that does not parse.
TEST_F(ConvertTest, AssignmentMatrix) {
    // A CHAR of length 7 holds 6 characters. Numbers too wide for a character target become stars
    // that fill it. An INTEGER out of SMALLINT range wraps: 40000 - 65536 = -25536 with -1214, and
    // day 36525 becomes -29011. -32768 renders as NULL. Range errors from text store 0, while
    // those from FLOAT or DECIMAL leave the seeded 99.
    const std::vector<Row> rows = {
        // CHAR, char and VARCHAR targets.
        {"CHAR<-CHAR", chars("abc", 3), target(TY_CHAR, 7), 0, "[abc   ]"},
        {"CHAR<-VARCHAR cut", varchar("abcdefgh", 10), target(TY_CHAR, 7), 0, "[abcdef]"},
        {"CHAR<-NULL CHAR", chars("", 3), target(TY_CHAR, 7), 0, "NULL"},
        {"CHAR<-cChar", literal("hi"), target(TY_CHAR, 7), 0, "[hi    ]"},
        {"CHAR<-SMALLINT", smallint(-12), target(TY_CHAR, 7), 0, "[-12   ]"},
        {"CHAR<-INTEGER too wide", integer(1234567), target(TY_CHAR, 7), 0, "[******]"},
        {"CHAR<-NULL INTEGER", nullOf(TY_INTEGER, 4), target(TY_CHAR, 7), 0, "NULL"},
        {"CHAR<-FLOAT", dbl(3.14159), target(TY_CHAR, 7), 0, "[3.14  ]"},
        {"CHAR<-SMALLFLOAT", smallfloat(2.5f), target(TY_CHAR, 7), 0, "[2.50  ]"},
        {"CHAR<-NULL FLOAT", nullOf(TY_FLOAT, 8), target(TY_CHAR, 7), 0, "NULL"},
        {"CHAR<-DECIMAL", dec("123.45"), target(TY_CHAR, 11), 0, "[123.45    ]"},
        {"CHAR<-DECIMAL too wide", dec("12345.67"), target(TY_CHAR, 3), 0, "[**]"},
        {"CHAR<-MONEY", money("12.5"), target(TY_CHAR, 11), 0, "[$12.50    ]"},
        {"CHAR<-FLOAT too wide", dbl(1e300), target(TY_CHAR, 4), 0, "[***]"},
        {"VARCHAR<-MONEY too wide", money("123456.78"), target(TY_VARCHAR, 4), 0, "[***]"},
        {"CHAR<-DATE", date(36525), target(TY_CHAR, 11), 0, "[01/01/2000]"},
        {"CHAR<-NULL DATE", nullOf(TY_DATE, 4), target(TY_CHAR, 11), 0, "NULL"},
        {"CHAR<-DATETIME", datetime(QUAL_DT_YEAR_TO_DAY, "1999-03-07"), target(TY_CHAR, 11), 0,
         "[1999-03-07]"},
        {"CHAR<-INTERVAL", interval(IV_DAY3_HOUR, "5 03"), target(TY_CHAR, 9), 0, "[   5 03 ]"},
        {"char<-INTEGER", integer(42), target(TY_char, 4), 0, "[42  ]"},
        {"VARCHAR<-CHAR full width", chars("ab", 5), target(TY_VARCHAR, 7), 0, "[ab   ]"},
        {"VARCHAR<-INTEGER", integer(42), target(TY_VARCHAR, 7), 0, "[42]"},
        {"VARCHAR<-INTEGER too wide", integer(1234), target(TY_VARCHAR, 4), 0, "[***]"},
        {"VARCHAR<-DECIMAL too wide", dec("12345.67"), target(TY_VARCHAR, 4), 0, "[***]"},
        {"VARCHAR<-NULL VARCHAR", varchar("", 5), target(TY_VARCHAR, 7), 0, "NULL"},
        // SMALLINT.
        {"SMALLINT<-INTEGER", integer(32767), target(TY_SMALLINT, 2), 0, "32767"},
        {"SMALLINT<-INTEGER range", integer(40000), target(TY_SMALLINT, 2), -1214, "-25536"},
        {"SMALLINT<-INTEGER -32768", integer(-32768), target(TY_SMALLINT, 2), -1214, "NULL"},
        {"SMALLINT<-DATE range", date(36525), target(TY_SMALLINT, 2), -1214, "-29011"},
        {"SMALLINT<-text", chars(" 12 ", 5), target(TY_SMALLINT, 2), 0, "12"},
        {"SMALLINT<-text fraction", chars("12.9", 5), target(TY_SMALLINT, 2), 0, "12"},
        {"SMALLINT<-text range", chars("32768", 5), target(TY_SMALLINT, 2), -1214, "0"},
        {"SMALLINT<-bad text", chars("abc", 5), target(TY_SMALLINT, 2), -1213, "0"},
        {"SMALLINT<-FLOAT", dbl(-3.99), target(TY_SMALLINT, 2), 0, "-3"},
        {"SMALLINT<-FLOAT range", dbl(1e10), target(TY_SMALLINT, 2), -1214, "99"},
        {"SMALLINT<-DECIMAL", dec("123.45"), target(TY_SMALLINT, 2), 0, "123"},
        {"SMALLINT<-DECIMAL range", dec("40000"), target(TY_SMALLINT, 2), -1214, "99"},
        {"SMALLINT<-NULL SMALLINT", nullOf(TY_SMALLINT, 2), target(TY_SMALLINT, 2), 0, "NULL"},
        {"SMALLINT<-NULL DECIMAL", nullOf(TY_DECIMAL, 22), target(TY_SMALLINT, 2), 0, "NULL"},
        // INTEGER.
        {"INTEGER<-text", chars("2147483647", 12), target(TY_INTEGER, 4), 0, "2147483647"},
        {"INTEGER<-text range", chars("2147483648", 12), target(TY_INTEGER, 4), -1215, "0"},
        {"INTEGER<-negative text", chars("-12.9", 6), target(TY_INTEGER, 4), 0, "-12"},
        {"INTEGER<-SMALLINT", smallint(-5), target(TY_INTEGER, 4), 0, "-5"},
        {"INTEGER<-SMALLFLOAT", smallfloat(2.5f), target(TY_INTEGER, 4), 0, "2"},
        {"INTEGER<-FLOAT edge", dbl(-2147483647.9), target(TY_INTEGER, 4), 0, "-2147483647"},
        {"INTEGER<-FLOAT range", dbl(3e9), target(TY_INTEGER, 4), -1215, "99"},
        {"INTEGER<-FLOAT below", dbl(-2147483648.0), target(TY_INTEGER, 4), -1215, "99"},
        {"INTEGER<-DECIMAL", dec("2147483647.9"), target(TY_INTEGER, 4), 0, "2147483647"},
        {"INTEGER<-DECIMAL range", dec("2147483648"), target(TY_INTEGER, 4), -1215, "99"},
        {"INTEGER<-DATE", date(36525), target(TY_INTEGER, 4), 0, "36525"},
        // DATE.
        {"DATE<-text", chars("12/25/1999", 10), target(TY_DATE, 4), 0, "36518"},
        {"DATE<-text month", chars("13/01/1999", 10), target(TY_DATE, 4), -1205, "NULL"},
        {"DATE<-text day", chars("02/30/1999", 10), target(TY_DATE, 4), -1206, "NULL"},
        {"DATE<-bad text", chars("hello", 10), target(TY_DATE, 4), -1218, "NULL"},
        {"DATE<-SMALLINT", smallint(100), target(TY_DATE, 4), 0, "100"},
        {"DATE<-INTEGER", integer(36525), target(TY_DATE, 4), 0, "36525"},
        {"DATE<-FLOAT", dbl(36525.9), target(TY_DATE, 4), 0, "36525"},
        {"DATE<-FLOAT range", dbl(1e12), target(TY_DATE, 4), -1215, "99"},
        {"DATE<-DECIMAL", dec("36525"), target(TY_DATE, 4), 0, "36525"},
        {"DATE<-DECIMAL range", dec("1000000000000"), target(TY_DATE, 4), -1215, "99"},
        {"DATE<-DATETIME", datetime(QUAL_DT_YEAR_TO_DAY, "1999-03-07"), target(TY_DATE, 4), 0,
         "36225"},
        // SMALLFLOAT and FLOAT.
        {"SMALLFLOAT<-FLOAT", dbl(0.1), target(TY_SMALLFLOAT, 4), 0, "0.100000001"},
        {"SMALLFLOAT<-INTEGER", integer(16777217), target(TY_SMALLFLOAT, 4), 0, "16777216"},
        {"SMALLFLOAT<-DECIMAL", dec("2.5"), target(TY_SMALLFLOAT, 4), 0, "2.5"},
        {"SMALLFLOAT<-bad text", chars("abc", 3), target(TY_SMALLFLOAT, 4), -1213, "0"},
        {"FLOAT<-text exponent", chars("1e3", 3), target(TY_FLOAT, 8), 0, "1000"},
        {"FLOAT<-text plus exponent", chars("1e+3", 4), target(TY_FLOAT, 8), -1213, "0"},
        {"FLOAT<-SMALLFLOAT", smallfloat(0.1f), target(TY_FLOAT, 8), 0, "0.10000000149011612"},
        {"FLOAT<-DECIMAL", dec("-0.5"), target(TY_FLOAT, 8), 0, "-0.5"},
        {"FLOAT<-NULL text", varchar("", 3), target(TY_FLOAT, 8), 0, "NULL"},
        // DECIMAL and MONEY: rounded to the target's scale.
        {"DECIMAL<-FLOAT", dbl(123.456), target(TY_DECIMAL, 22, DEC52), 0, "123.46"},
        {"DECIMAL<-text", chars("123.456", 8), target(TY_DECIMAL, 22, DEC52), 0, "123.46"},
        {"DECIMAL<-INTEGER", integer(123456), target(TY_DECIMAL, 22, DEC52), 0, "123456"},
        {"DECIMAL<-SMALLINT", smallint(-7), target(TY_DECIMAL, 22, DEC52), 0, "-7"},
        {"DECIMAL<-bad text", chars("abc", 3), target(TY_DECIMAL, 22, DEC52), -1213, "0"},
        {"DECIMAL<-DECIMAL(10,4)", dec("1.23456", qualDecMake(10, 4)),
         target(TY_DECIMAL, 22, DEC52), 0, "1.23"},
        {"DECIMAL floating<-FLOAT", dbl(1.0 / 3), target(TY_DECIMAL, 22, 0x10FF), 0,
         "0.3333333333333333"},
        {"DECIMAL<-NULL INTEGER", nullOf(TY_INTEGER, 4), target(TY_DECIMAL, 22, DEC52), 0, "NULL"},
        {"MONEY<-text", chars("12.345", 6), target(TY_MONEY, 22, 0), 0, "12.35"},
        {"MONEY<-DATE", date(36525), target(TY_MONEY, 22, 0), 0, "36525"},
        // DATETIME and INTERVAL keep the target's units.
        {"DATETIME<-text", chars("1999-03-07", 10), target(TY_DATETIME, 24, QUAL_DT_YEAR_TO_DAY), 0,
         "1999-03-07"},
        {"DATETIME<-DATE", date(36225), target(TY_DATETIME, 24, QUAL_DT_YEAR_TO_DAY), 0,
         "1999-03-07"},
        {"DATETIME<-DATETIME", datetime(DT_YEAR_SECOND, "1999-03-07 10:30:15"),
         target(TY_DATETIME, 24, QUAL_DT_YEAR_TO_DAY), 0, "1999-03-07"},
        {"DATETIME<-bad text", chars("1999-03x", 8), target(TY_DATETIME, 24, QUAL_DT_YEAR_TO_DAY),
         -1262, "NULL"},
        {"INTERVAL<-text", chars("5 03", 4), target(TY_INTERVAL, 24, IV_DAY3_HOUR), 0, "   5 03"},
        {"INTERVAL<-INTERVAL", interval(qualDtMake(13, DU_DAY, DU_MINUTE), "2 10:30"),
         target(TY_INTERVAL, 24, IV_DAY3_HOUR), 0, "   2 10"},
        {"INTERVAL<-DATE", date(36225), target(TY_INTERVAL, 24, qualDtMake(6, DU_YEAR, DU_MONTH)),
         0, " 1999-03"},
        {"INTERVAL<-DATETIME", datetime(QUAL_DT_YEAR_TO_DAY, "1999-03-07"),
         target(TY_INTERVAL, 24, qualDtMake(6, DU_DAY, DU_DAY)), 0, "  36225"},
        {"INTERVAL<-NULL text", chars("", 4), target(TY_INTERVAL, 24, IV_DAY3_HOUR), 0, "NULL"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Copied because assign writes into the target's store while the table is const.
        Row row = r;
        int st = row.dst->assign(&row.src.f);
        EXPECT_EQ(st, r.status);
        // show gives bracketed text for character targets, "NULL" for a null, and the plain value
        // otherwise.
        EXPECT_EQ(show(row.dst.f), r.expect);
    }
}

// Substring views and large objects as sources.
TEST_F(ConvertTest, ViewAndBlobSources) {
    // An 8-byte CHAR parent, with a TY_sChar view of span 2 at offset 2. The digits Field points 2
    // bytes in, so the view reads "23".
    char parentText[8] = "x1234  ";
    FieldType parent{TY_CHAR, 8, 0, nullptr, nullptr};
    FieldType view{TY_sChar, 2, 2, &parent, nullptr};
    Field digits{parentText + 2, &view};
    Val si = target(TY_SMALLINT, 2);
    EXPECT_EQ(si->assign(&digits), 0);
    EXPECT_EQ(show(si.f), "23");
    Val ch = target(TY_CHAR, 5);
    EXPECT_EQ(ch->assign(&digits), 0);
    EXPECT_EQ(show(ch.f), "[23  ]");
    Val dc = target(TY_DECIMAL, 22, DEC52);
    // The same view placed at the parent's start reads "x1", which does not parse as a decimal and
    // gives -1213.
    Field letters{parentText, &view};
    EXPECT_EQ(dc->assign(&letters), -1213);
    // A TEXT source sized as a pointer: assigning it to CHAR returns 0 and leaves blanks.
    Val blob = typed(TY_TEXT, sizeof(void*));
    EXPECT_EQ(ch->assign(&blob.f), 0);
    EXPECT_EQ(show(ch.f), "[    ]");  // a large object has no text here
}

// Pairs no conversion defines stop the program with -5010.
TEST_F(ConvertTest, UnsupportedPairsStop) {
    // StopRecorder logs each stop code, and assign returns FIELD_ERR_TYPE. Seven unsupported pairs
    // give seven "-5010;" entries.
    StopRecorder stop;
    struct Pair {
        Val src;
        Val dst;
    };
    const std::vector<Pair> pairs = {
        {datetime(QUAL_DT_YEAR_TO_DAY, "1999-03-07"), target(TY_INTEGER, 4)},
        {interval(IV_DAY3_HOUR, "5 03"), target(TY_DECIMAL, 22)},
        {integer(5), target(TY_DATETIME, 24, QUAL_DT_YEAR_TO_DAY)},
        {integer(5), target(TY_INTERVAL, 24, IV_DAY3_HOUR)},
        {interval(IV_DAY3_HOUR, "5 03"), target(TY_DATE, 4)},
        {integer(5), typed(TY_ObjectP, sizeof(void*))},
        {integer(5), typed(TY_cChar, 3)},
    };
    for (auto p : pairs)
        EXPECT_EQ(p.dst->assign(&p.src.f), FIELD_ERR_TYPE)
            << p.src->typeName() << " to " << p.dst->typeName();
    EXPECT_EQ(stop.log(), "-5010;-5010;-5010;-5010;-5010;-5010;-5010;");
}

// With no StopRecorder, the stop ends the process with exit code 255. Its message must match the
// regular expression, so the check runs in a death-test child.
TEST_F(ConvertTest, UnsupportedPairEndsTheProgram) {
    Val src = datetime(QUAL_DT_YEAR_TO_DAY, "1999-03-07");
    Val dst = typed(TY_SMALLINT, 2);
    EXPECT_EXIT(static_cast<void>(dst->assign(&src.f)), ::testing::ExitedWithCode(255),
                "^r_field\\([0-9]+\\):type=4:ERROR\\(-5010\\)");
}

// An INTEGER into BYTE returns 0, and the target's locator stays the one held in its own store.
TEST_F(ConvertTest, BlobsOnlyFromTheirOwnType) {
    Val b = typed(TY_BYTE, sizeof(void*));
    Val i = integer(5);
    EXPECT_EQ(b->assign(&i.f), 0);
    EXPECT_EQ(b->d_Locator(), reinterpret_cast<Locator*>(b.store));
}

// Text into typed values.
TEST_F(ConvertTest, AssignChar) {
    // strict is the second argument to assignChar. It changes only the DECIMAL rows: with strict
    // 1, "1234.5" into DEC52 gives -1226, and "999.996" rounds to 1000 and then fails. With strict
    // 0, "1234.5" is kept. Empty text gives NULL for every target listed. MONEY accepts a leading
    // '$'.
    struct Case {
        Val dst;
        const char* text;
        int strict;
        int status;
        std::string expect;
    };
    const std::vector<Case> cases = {
        {target(TY_CHAR, 6), "", 0, 0, "NULL"},
        {target(TY_CHAR, 6), "ab", 0, 0, "[ab   ]"},
        {target(TY_CHAR, 4), "abcdef", 0, 0, "[abc]"},
        {target(TY_char, 4), "ab", 0, 0, "[ab  ]"},
        {target(TY_VARCHAR, 4), "", 0, 0, "NULL"},
        {target(TY_VARCHAR, 4), "abcdef", 0, 0, "[abc]"},
        {target(TY_SMALLINT, 2), "", 0, 0, "NULL"},
        {target(TY_SMALLINT, 2), "-32767", 0, 0, "-32767"},
        {target(TY_INTEGER, 4), "12x", 0, -1213, "0"},
        {target(TY_SMALLFLOAT, 4), "2.5", 0, 0, "2.5"},
        {target(TY_FLOAT, 8), "", 0, 0, "NULL"},
        {target(TY_DECIMAL, 22, DEC52), "", 0, 0, "NULL"},
        {target(TY_DECIMAL, 22, DEC52), "123.456", 1, 0, "123.46"},
        {target(TY_DECIMAL, 22, DEC52), "1234.5", 1, -1226, "1234.5"},
        {target(TY_DECIMAL, 22, DEC52), "999.996", 1, -1226, "1000"},
        {target(TY_DECIMAL, 22, DEC52), "1234.5", 0, 0, "1234.5"},
        {target(TY_MONEY, 22, 0), "$12.5", 0, 0, "12.5"},
        {target(TY_DATE, 4), "12/25/1999", 0, 0, "36518"},
        {target(TY_DATE, 4), "today?", 0, -1218, "NULL"},
        {target(TY_DATETIME, 24, QUAL_DT_YEAR_TO_DAY), "1999-03-07", 0, 0, "1999-03-07"},
        {target(TY_INTERVAL, 24, IV_DAY3_HOUR), "10:75", 0, -1263, "NULL"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::string(c.dst->typeName()) + " <- '" + c.text + "'");
        EXPECT_EQ(c.dst->assignChar(c.text, c.strict, nullptr), c.status);
        EXPECT_EQ(show(c.dst.f), c.expect);
    }
    Val d = target(TY_DATE, 4);
    // The third argument is a date format, so "dd.mm.yyyy" reads the day first and gives the same
    // day 36518 as "12/25/1999".
    EXPECT_EQ(d->assignChar("25.12.1999", 0, "dd.mm.yyyy"), 0);
    EXPECT_EQ(show(d.f), "36518");
}

// decCheckPrec rounds to the qualifier's scale first, then counts the integer digits. Under (5,2),
// 999.995 rounds to 1000.00, whose 4 integer digits exceed 5-2 = 3, so it gives -1226 and keeps
// the rounded value. Under qualifier 0, 14 integer digits pass and 15 fail.
TEST(DecCheckPrec, RoundsThenChecksIntegerDigits) {
    struct Case {
        const char* in;
        int qual;
        int status;
        const char* out;
    };
    const Case cases[] = {
        {"123.456", qualDecMake(5, 2), 0, "123.46"},
        {"999.994", qualDecMake(5, 2), 0, "999.99"},
        {"999.995", qualDecMake(5, 2), -1226, "1000"},
        {"0.5", qualDecMake(2, 2), 0, "0.5"},
        {"1.5", qualDecMake(2, 2), -1226, "1.5"},
        {"12345678901234.5", 0, 0, "12345678901234.5"},
        {"123456789012345", 0, -1226, "123456789012345"},
        {"123456789", qualDecMake(5, 255), 0, "123456789"},
        {"0", qualDecMake(1, 0), 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        decimal d = decOf(c.in);
        EXPECT_EQ(decCheckPrec(&d, c.qual), c.status);
        EXPECT_EQ(decText(d), c.out);
    }
}

// Substring targets write into their parent text.
TEST_F(ConvertTest, SubstringTargets) {
    // Each case writes a VARCHAR source through a TY_sChar view of span characters at offset into
    // a parent text. The expected text is the parent afterwards.
    struct Case {
        Type parent;
        int parentLen;
        const char* before;
        int offset, span;
        const char* src;
        const char* after;  // the parent's text
    };
    const Case cases[] = {
        {TY_CHAR, 8, "abcdefg", 2, 3, "XY", "abXY fg"},
        {TY_CHAR, 8, "", 2, 3, "XYZW", "  XYZ  "},     // NULL parent: blanks first
        {TY_char, 6, "abcdef", 0, 2, "", "  cdef"},    // NULL source: blanks
        {TY_VARCHAR, 10, "ab", 4, 2, "XY", "ab  XY"},  // padded to the span, ended after it
        {TY_VARCHAR, 10, "abcdefgh", 1, 2, "XY", "aXYdefgh"},
        {TY_VARCHAR, 10, "abc", 1, 3, "X", "aX  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        char text[16] = {};
        std::memcpy(text, c.before, std::strlen(c.before));
        // A non-empty CHAR parent is blank-padded to parentLen-1 characters. An empty one stays
        // all zeros, which assign treats as a NULL parent and blanks first.
        if (c.parent == TY_CHAR && *c.before)
            std::memset(text + std::strlen(c.before), ' ', c.parentLen - 1 - std::strlen(c.before));
        FieldType parent{c.parent, c.parentLen, 0, nullptr, nullptr};
        FieldType view{TY_sChar, c.span, c.offset, &parent, nullptr};
        Field f{text + c.offset, &view};
        Val src = varchar(c.src, 8);
        EXPECT_EQ(f.assign(&src.f), 0);
        // Width to read back: a VARCHAR up to its terminator, a CHAR parentLen-1, and a char the
        // full parentLen.
        int width = c.parent == TY_VARCHAR ? (int)strnlen(text, c.parentLen)
                    : c.parent == TY_CHAR  ? c.parentLen - 1
                                           : c.parentLen;
        EXPECT_EQ(std::string(text, width), c.after);
    }
    // assignChar through a view into a VARCHAR parent replaces only the two spanned characters and
    // keeps the rest.
    char text[8] = "abcdef";
    FieldType parent{TY_VARCHAR, 8, 0, nullptr, nullptr};
    FieldType view{TY_sChar, 2, 1, &parent, nullptr};
    Field f{text + 1, &view};
    EXPECT_EQ(f.assignChar("QQ", 0, nullptr), 0);
    EXPECT_STREQ(text, "aQQdef");
}

// Records and arrays: copied byte by byte only when the layouts agree and
// no locator would end up shared.
struct Layouts : ConvertTest {
    // Member types. tText is pointer-sized, so a record holding it carries a locator handle.
    FieldType tInt{TY_INTEGER, 4, 0, nullptr, nullptr};
    FieldType tSf{TY_SMALLFLOAT, 4, 0, nullptr, nullptr};
    FieldType tSmall{TY_SMALLINT, 2, 0, nullptr, nullptr};
    FieldType tText{TY_TEXT, (int)sizeof(void*), 0, nullptr, nullptr};
    // Each member gives its byte offset, type and name. withText places the TEXT member at offset
    // 8, making rText 16 bytes.
    Member intPair[2] = {{0, &tInt, "a"}, {4, &tInt, "b"}};
    Member floatPair[2] = {{0, &tSf, "x"}, {4, &tSf, "y"}};
    Member triple[3] = {{0, &tInt, "a"}, {4, &tInt, "b"}, {8, &tInt, "c"}};
    Member withText[2] = {{0, &tInt, "n"}, {8, &tText, "t"}};
    // rInts2 is a distinct type with the same members, so equal layout is what allows the byte
    // copy, not being the same object.
    FieldType rInts{TY_RECORD, 8, 2, nullptr, intPair};
    FieldType rInts2{TY_RECORD, 8, 2, nullptr, intPair};
    FieldType rFloats{TY_RECORD, 8, 2, nullptr, floatPair};
    FieldType rTriple{TY_RECORD, 12, 3, nullptr, triple};
    FieldType rText{TY_RECORD, 16, 2, nullptr, withText};
    // Zeroed and aligned, so members can be loaded in place and an unwritten member reads as 0 or
    // nullptr.
    alignas(16) char a[256] = {};
    alignas(16) char b[256] = {};
};

// The bytes are copied unchanged, the NULL_INTEGER marker in the second member included.
TEST_F(Layouts, RecordsOfTheSameLayoutCopyBytes) {
    Field src{a, &rInts}, dst{b, &rInts2};
    fieldStore<int32_t>(a, 7);
    fieldStore<int32_t>(a + 4, NULL_INTEGER);
    EXPECT_EQ(dst.assign(&src), 0);
    EXPECT_EQ(fieldLoad<int32_t>(b), 7);
    EXPECT_EQ(fieldLoad<int32_t>(b + 4), NULL_INTEGER);
}

// Equal size but FLOAT members, so each member is converted: 2.5 gives 2 and -3.5 gives -3,
// truncated toward zero.
TEST_F(Layouts, RecordsOfEqualSizeButOtherMembersConvert) {
    Field src{a, &rFloats}, dst{b, &rInts};
    fieldStore<float>(a, 2.5f);
    fieldStore<float>(a + 4, -3.5f);
    EXPECT_EQ(dst.assign(&src), 0);
    EXPECT_EQ(fieldLoad<int32_t>(b), 2);
    EXPECT_EQ(fieldLoad<int32_t>(b + 4), -3);
}

// The first member, 40000, fails the SMALLINT range with -1214. That status is returned, yet the
// second member is still assigned 5.
TEST_F(Layouts, RecordMemberErrorsAreReportedAndTheRestAssigned) {
    Member m[2] = {{0, &tSmall, "a"}, {2, &tSmall, "b"}};
    FieldType rSmall{TY_RECORD, 4, 2, nullptr, m};
    Field src{a, &rInts}, dst{b, &rSmall};
    fieldStore<int32_t>(a, 40000);
    fieldStore<int32_t>(a + 4, 5);
    EXPECT_EQ(dst.assign(&src), -1214);
    EXPECT_EQ(fieldLoad<int16_t>(b + 2), 5);
}

// Three members into two is a type error logged as one stop. A scalar into a record also returns
// FIELD_ERR_TYPE.
TEST_F(Layouts, MemberCountMismatchStopsWithAnError) {
    StopRecorder stop;
    Field src{a, &rTriple}, dst{b, &rInts};
    EXPECT_EQ(dst.assign(&src), FIELD_ERR_TYPE);
    EXPECT_EQ(stop.log(), "-5010;");
    Field one{a, &tInt};
    EXPECT_EQ(dst.assign(&one), FIELD_ERR_TYPE);
}

// Arrays list size, element count and element type. Only min(3, 2) elements are converted, each
// 1.2356 rounding to 1.24, so the byte after the second element stays 0.
TEST_F(Layouts, ArraysConvertElementByElementWhenQualifiersDiffer) {
    FieldType d104{TY_DECIMAL, 22, qualDecMake(10, 4), nullptr, nullptr};
    FieldType d52{TY_DECIMAL, 22, qualDecMake(5, 2), nullptr, nullptr};
    FieldType srcArr{TY_ARRAY, 66, 3, &d104, nullptr};
    FieldType dstArr{TY_ARRAY, 44, 2, &d52, nullptr};
    for (int i = 0; i < 3; i++) {
        decimal d = decOf("1.2356");
        std::memcpy(a + 22 * i, &d, sizeof d);
    }
    Field src{a, &srcArr}, dst{b, &dstArr};
    EXPECT_EQ(dst.assign(&src), 0);
    EXPECT_EQ(decText(*reinterpret_cast<decimal*>(b)), "1.24");
    EXPECT_EQ(decText(*reinterpret_cast<decimal*>(b + 22)), "1.24");
    EXPECT_EQ(b[44], 0);  // only the smaller count
}

// Each element is converted to YEAR TO DAY, so the second element drops its time part.
TEST_F(Layouts, ArraysOfDatetimesTakeTheTargetUnits) {
    FieldType dtSec{TY_DATETIME, 24, DT_YEAR_SECOND, nullptr, nullptr};
    FieldType dtDay{TY_DATETIME, 24, QUAL_DT_YEAR_TO_DAY, nullptr, nullptr};
    FieldType srcArr{TY_ARRAY, 48, 2, &dtSec, nullptr};
    FieldType dstArr{TY_ARRAY, 48, 2, &dtDay, nullptr};
    Val v = datetime(DT_YEAR_SECOND, "1999-03-07 10:30:15");
    std::memcpy(a, v.store, 24);
    std::memcpy(a + 24, v.store, 24);
    Field src{a, &srcArr}, dst{b, &dstArr};
    EXPECT_EQ(dst.assign(&src), 0);
    Field el{b + 24, &dtDay};
    EXPECT_EQ(show(el), "1999-03-07");
}

// Same element type, so min(8, 16) bytes are copied: b+4 gets 2, while b+8 keeps the 0x11 fill.
TEST_F(Layouts, ArraysOfTheSameLayoutCopyUpToTheSmallerSize) {
    FieldType small{TY_ARRAY, 8, 2, &tInt, nullptr};
    FieldType big{TY_ARRAY, 16, 4, &tInt, nullptr};
    for (int i = 0; i < 4; i++)
        fieldStore<int32_t>(a + 4 * i, i + 1);
    std::memset(b, 0x11, 16);
    Field src{a, &small}, dst{b, &big};
    EXPECT_EQ(dst.assign(&src), 0);
    EXPECT_EQ(fieldLoad<int32_t>(b + 4), 2);
    EXPECT_EQ(fieldLoad<int32_t>(b + 8), 0x11111111);
}

// Locators are shared through the large-object hooks, never by copying
// the handle bytes (which would free one body twice).
struct ShareCount {
    static int& shares() {
        static int n;
        return n;
    }
    static void assign(Locator*, Locator*) { shares()++; }
};

TEST_F(Layouts, RecordsAndArraysWithLocatorsShareThroughTheHooks) {
    // fieldLocatorOps is global, so it is saved here and restored at the end of the test.
    LocatorOps saved = fieldLocatorOps;
    fieldLocatorOps.assign = ShareCount::assign;
    ShareCount::shares() = 0;
    Field src{a, &rText}, dst{b, &rText};
    // A handle placed in the TEXT member. The destination member must stay nullptr, so a byte copy
    // would show. One record shares once, and the array of two records shares twice more, for 3.
    fieldStore<void*>(a + 8, a);  // a handle that must not be copied
    EXPECT_EQ(dst.assign(&src), 0);
    EXPECT_EQ(ShareCount::shares(), 1);
    EXPECT_EQ(fieldLoad<void*>(b + 8), nullptr);
    FieldType arr{TY_ARRAY, 32, 2, &rText, nullptr};
    Field sa{a, &arr}, da{b, &arr};
    EXPECT_EQ(da.assign(&sa), 0);
    EXPECT_EQ(ShareCount::shares(), 3);
    fieldLocatorOps = saved;
}

// CHAR text is true unless it reads as zero: "0" and "0x" are false. Empty text is NULL_BOOL.
// Numbers and DECIMAL are true when non-zero. DATETIME has no truth value: it gives FIELD_ERR_TYPE
// and one stop.
TEST_F(ConvertTest, TruthValues) {
    struct Case {
        Val v;
        int truth;
    };
    const std::vector<Case> cases = {
        {chars("abc", 3), 1},
        {chars("0", 3), 0},
        {chars("", 3), NULL_BOOL},
        {chars("5", 3), 1},
        {chars("007", 3), 1},
        {chars("0x", 3), 0},
        {varchar("", 3), NULL_BOOL},
        {literal("1"), 1},
        {smallint(0), 0},
        {smallint(-3), 1},
        {nullOf(TY_SMALLINT, 2), NULL_BOOL},
        {integer(0), 0},
        {nullOf(TY_INTEGER, 4), NULL_BOOL},
        {date(0), 0},
        {dbl(0.5), 1},
        {smallfloat(0.0f), 0},
        {nullOf(TY_FLOAT, 8), NULL_BOOL},
        {dec("0"), 0},
        {dec("0.01"), 1},
        {dec("-2"), 1},
        {nullOf(TY_MONEY, 22), NULL_BOOL},
    };
    for (auto c : cases)
        EXPECT_EQ(c.v->isTrue(), c.truth) << c.v->typeName() << " " << show(c.v.f);
    StopRecorder stop;
    Val dt = datetime(QUAL_DT_YEAR_TO_DAY, "1999-03-07");
    EXPECT_EQ(dt->isTrue(), FIELD_ERR_TYPE);
    EXPECT_EQ(stop.log(), "-5010;");
}

// The typed readers return 0 for NULL and ignore range errors: 40000 as short is -25536, and 1e20
// as long is 0. the_Date reads date text, truncates 36525.7 to 36525, and takes the day of a
// DATETIME.
TEST_F(ConvertTest, TypedReadersGiveZeroForNull) {
    Val n = nullOf(TY_INTEGER, 4);
    EXPECT_EQ(n->the_short(), 0);
    EXPECT_EQ(n->the_long(), 0);
    EXPECT_EQ(n->the_double(), 0);
    Val big = integer(40000);
    EXPECT_EQ(big->the_short(), -25536);  // the range error is ignored
    Val f = dbl(1e20);
    EXPECT_EQ(f->the_long(), 0);
    Val t = chars("12/25/1999", 10);
    EXPECT_EQ(t->the_Date(), 36518);
    Val d = dec("36525.7");
    EXPECT_EQ(d->the_Date(), 36525);
    Val nd = nullOf(TY_DECIMAL, 22);
    EXPECT_EQ(nd->the_Date(), 0);
    Val dt = datetime(QUAL_DT_YEAR_TO_DAY, "1999-03-07");
    EXPECT_EQ(dt->the_Date(), 36225);
    Val day = date(36225);
    // A DATE read as a Datetime carries the YEAR TO DAY qualifier.
    Datetime* asDt = day->the_Datetime();
    ASSERT_NE(asDt, nullptr);
    EXPECT_EQ(asDt->qual, QUAL_DT_YEAR_TO_DAY);
    Val ivText = chars("3 10:00:00.000", 14);
    // Interval text read without a qualifier gets QUAL_IV_DEFAULT. intervalToChar renders it back,
    // right-aligned with leading blanks.
    Interval* iv = ivText->the_Interval();
    ASSERT_NE(iv, nullptr);
    EXPECT_EQ(iv->qual, QUAL_IV_DEFAULT);
    char buf[40];
    int k = intervalToChar(buf, sizeof buf, iv);
    EXPECT_EQ(std::string(buf, k), "         3 10:00:00.000");
}

}  // namespace

// Values as text: the_char modes, the temporary-text ring, sizes and
// display widths.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/obj.h"
#include "valuekit.h"
#include "values/date.h"

using namespace valuekit;

namespace {

// The DATE cases in these tests expect text such as 01/01/2000 for day number 36525, so they
// depend on the date setup that the MdyDates fixture makes.
class FieldText : public MdyDates {};

// Each case calls the_char with a buffer length, a terminate mode and a length mode, then checks
// the return value and the exact bytes written. For example, "abc" clipped into 2 with termNul has
// room for one character plus the NUL, so it writes "a\0" and returns 1. A NULL CHAR writes only a
// NUL and returns 0. A DATE that does not fit writes nothing at all.
TEST_F(FieldText, TheCharModes) {
    struct Case {
        const char* what;
        Val v;
        int len;
        TerminateMode tm;
        LenMode lm;
        int ret;
        std::string text;  // the bytes written (with the NUL when terminated)
    };
    const std::vector<Case> cases = {
        {"clipped into 2 with NUL", chars("abc", 10), 2, termNul, lenClipped, 1,
         std::string("a\0", 2)},
        {"padded", chars("abc", 10), 12, termNone, lenPadded, 12, "abc         "},
        {"full width", chars("abc", 10), 20, termNul, lenFull, 10, std::string("abc       \0", 11)},
        {"all blanks keep one", chars("   ", 3), 5, termNone, lenClipped, 1, " "},
        {"NULL", chars("", 5), 5, termNone, lenPadded, 0, std::string("\0", 1)},
        {"char padded", text(TY_char, 4, "ab"), 6, termNone, lenPadded, 6, "ab    "},
        {"VARCHAR cut", varchar("abcdef", 8), 4, termNul, lenClipped, 3, std::string("abc\0", 4)},
        {"cChar", literal("hi "), 8, termNone, lenClipped, 2, "hi"},
        {"INTEGER fits", integer(-123), 4, termNone, lenClipped, 4, "-123"},
        {"INTEGER stars", integer(-123), 3, termNone, lenClipped, 3, "***"},
        {"INTEGER with NUL keeps digits", integer(1234), 4, termNul, lenClipped, 3,
         std::string("***\0", 4)},
        {"SMALLINT padded", smallint(7), 4, termNone, lenPadded, 4, "7   "},
        {"DATE", date(36525), 20, termNul, lenClipped, 10, std::string("01/01/2000\0", 11)},
        {"DATE too narrow", date(36525), 8, termNone, lenClipped, 0, ""},
        {"DECIMAL", dec("123.456", qualDecMake(8, 3)), 20, termNul, lenClipped, 7,
         std::string("123.456\0", 8)},
        {"DATETIME", datetime(QUAL_DT_YEAR_TO_DAY, "1999-03-07"), 11, termNul, lenClipped, 10,
         std::string("1999-03-07\0", 11)},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        // The '#' fill means any byte in the compared range that the_char leaves unwritten shows
        // up as '#' and fails the comparison.
        char buf[64];
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(c.v->the_char(buf, c.len, c.tm, c.lm), c.ret);
        // Exactly as many bytes as the expected text are compared, so for terminated cases the NUL
        // itself is part of the check.
        EXPECT_EQ(std::string(buf, c.text.size()), c.text);
    }
}

// Four refusals: a zero length, a TEXT value, a Field with no data pointer and a RECORD type. The
// first three return 0 and leave the buffer untouched. Only the RECORD reports FIELD_ERR_TYPE and
// logs stop -5010.
TEST_F(FieldText, TheCharWritesNothingWithoutRoomOrStorage) {
    char buf[4] = "xyz";
    Val i = integer(5);
    EXPECT_EQ(i->the_char(buf, 0, termNul, lenClipped), 0);
    EXPECT_STREQ(buf, "xyz");
    Val b = typed(TY_TEXT, sizeof(void*));
    EXPECT_EQ(b->the_char(buf, 4, termNul, lenPadded), 0);
    EXPECT_STREQ(buf, "xyz");
    Field none{nullptr, &i.ft};
    EXPECT_EQ(none.the_char(buf, 4, termNul, lenPadded), 0);
    // The recorder collects stop codes, each followed by ';', so that a stop can be checked here.
    StopRecorder stop;
    FieldType rec{TY_RECORD, 0, 0, nullptr, nullptr};
    Field r{buf, &rec};
    EXPECT_EQ(r.the_char(buf, 4, termNul, lenClipped), FIELD_ERR_TYPE);
    EXPECT_EQ(stop.log(), "-5010;");
}

// With 1, a CHAR's own storage comes back padded in place. With 0, the clipped text is copied
// elsewhere. A VARCHAR comes back in place even with 0, keeping its trailing blank. A screen field
// shows its name, and a NULL INTEGER or a BYTE gives an empty string.
TEST_F(FieldText, TmpCharInPlaceOrInTheRing) {
    Val c = chars("ab", 5);
    EXPECT_EQ(c->tmpChar(1), c.store);
    char* clipped = c->tmpChar(0);
    EXPECT_NE(clipped, c.store);
    EXPECT_STREQ(clipped, "ab");
    Val v = varchar("xy ", 5);
    EXPECT_EQ(v->tmpChar(0), v.store);
    Val ch = text(TY_char, 4, "ab");
    EXPECT_STREQ(ch->tmpChar(1), "ab  ");
    EXPECT_STREQ(ch->tmpChar(0), "ab");
    SF sf{"scr", 2};
    Field s{reinterpret_cast<char*>(&sf), &Field::FT_SF};
    EXPECT_STREQ(s.tmpChar(0), "scr");
    EXPECT_STREQ(nullOf(TY_INTEGER, 4)->tmpChar(0), "");
    EXPECT_STREQ(typed(TY_BYTE, sizeof(void*))->tmpChar(0), "");
}

// The ring slot must hold the longest text: 32 digits plus a sign and a point make 34 characters
// for DECIMAL(32,16).
TEST_F(FieldText, TmpCharHoldsTheWidestDecimal) {
    Val d = dec("-1234567890123456.1234567890123456", qualDecMake(32, 16));
    EXPECT_STREQ(d->tmpChar(0), "-1234567890123456.1234567890123456");
    Val dt = datetime(qualDtMake(17, DU_YEAR, DU_FRACTION3), "1999-03-07 10:30:15.123");
    EXPECT_STREQ(dt->tmpChar(0), "1999-03-07 10:30:15.123");
}

// Each tmpChar result stays valid while the following 499 calls take other slots. The 501st call
// gets the first slot back, which shows a ring of 500 buffers.
TEST_F(FieldText, TmpCharResultsLiveForTheNext499Calls) {
    std::vector<char*> texts;
    for (int i = 0; i < 500; i++) {
        Val v = integer(i);
        texts.push_back(v->tmpChar(0));
    }
    for (int i = 0; i < 500; i++)
        ASSERT_EQ(std::string(texts[i]), std::to_string(i));
    // 500 distinct pointers prove that no two of the 500 results share a buffer.
    EXPECT_EQ(std::set<char*>(texts.begin(), texts.end()).size(), 500u);
    Val again = integer(7);
    EXPECT_EQ(again->tmpChar(0), texts[0]);
}

// fixSize is the declared size for character types and 0 for the others. length is the current
// text length. formatLen is the display width. Worked widths: INTEGER 11 is a sign plus 10 digits,
// SMALLINT 6 is a sign plus 5 digits. DECIMAL(10,2) gives 12 for the digits, sign and point, and
// DECIMAL(5,5) gives 8 with a leading zero added. VARCHAR(10) shows 11.
TEST_F(FieldText, SizesAndWidths) {
    struct Case {
        const char* what;
        Val v;
        int fix, length, width;
    };
    // The Column value holds the number 12 in its storage, and formatLen reports that number as
    // its width.
    Val column = typed(TY_Column, 4);
    fieldStore<int32_t>(column.store, 12);
    const std::vector<Case> cases = {
        {"CHAR", chars("ab", 5), 5, 2, 5},
        {"NULL CHAR", chars("", 5), 5, 0, 5},
        {"char", text(TY_char, 4, "ab"), 4, 2, 4},
        {"VARCHAR", varchar("ab  ", 10), 4, 2, 11},
        {"cChar", literal("hello"), 5, 5, 5},
        {"INTEGER", integer(57), 0, 2, 11},
        {"NULL INTEGER", nullOf(TY_INTEGER, 4), 0, 0, 11},
        {"SMALLINT", smallint(-3), 0, 2, 6},
        {"DATE", date(36525), 0, 10, 10},
        {"FLOAT", dbl(2.5), 0, 4, 14},
        {"DATETIME", datetime(QUAL_DT_YEAR_TO_DAY, "1999-03-07"), 0, 10, 40},
        {"DECIMAL default", dec("1", 0), 0, 4, 18},
        {"DECIMAL(10,2)", dec("1.5", qualDecMake(10, 2)), 0, 4, 12},
        {"DECIMAL(5,5)", dec("0.5", qualDecMake(5, 5)), 0, 7, 8},
        {"MONEY", money("1"), 0, 5, 19},
        {"Column", column, 0, 0, 12},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.v->fixSize(), c.fix);
        // length is not checked for the Column; only its fixSize and width are compared.
        if (c.v.ft.type != TY_Column) {
            EXPECT_EQ(c.v->length(), c.length);
        }
        EXPECT_EQ(c.v->formatLen(), c.width);
    }
}

// A Column has no text (the type stop), and its width, the column number
// it holds, must not size the room asked for first (INT_MAX overflowed).
TEST_F(FieldText, ColumnTextStopsWithoutSizingByItsWidth) {
    Val column = typed(TY_Column, 4);
    fieldStore<int32_t>(column.store, INT32_MAX);
    EXPECT_EQ(column->formatLen(), INT32_MAX);
    // The call runs in a child process, which must exit with code 255 and print "type=20" on
    // stderr.
    EXPECT_EXIT(column->tmpChar(0), ::testing::ExitedWithCode(255), "type=20");
}

// stoChar blank-pads to the given length and leaves the byte after it alone, while an empty source
// writes just a NUL. stoVChar keeps at most len-1 characters plus a NUL, so "abcdef" into 4 gives
// "abc". fieldToChar writes a single NUL for a NULL value and leaves the next byte untouched.
TEST_F(FieldText, TextStores) {
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    stoChar(buf, 5, "ab", 2);
    EXPECT_EQ(std::string(buf, 6), "ab   x");
    stoChar(buf, 5, "", 0);
    EXPECT_EQ(buf[0], 0);
    std::memset(buf, 'x', sizeof buf);
    stoVChar(buf, 4, "abcdef", 6);
    EXPECT_STREQ(buf, "abc");
    stoVChar(buf, 4, "", 0);
    EXPECT_EQ(buf[0], 0);
    Val n = nullOf(TY_INTEGER, 4);
    std::memset(buf, 'x', sizeof buf);
    fieldToChar(&n.f, buf, 6);
    EXPECT_EQ(std::string(buf, 2), std::string("\0x", 2));
    Val i = integer(42);
    fieldToVChar(&i.f, buf, 6);
    EXPECT_STREQ(buf, "42");
}

// Probe is an Obj with a known class name and debug output, used to see whether a Field reaches
// the object behind a handle.
struct Probe : Obj {
    const char* className() override { return "Probe"; }
    void objDebug() override { std::fputs("probe-debug\n", stderr); }
};

// Field::debug writes to stderr, so the trace is captured from stderr while it runs.
std::string traceOf(const Field& f) {
    ::testing::internal::CaptureStderr();
    f.debug();
    return ::testing::internal::GetCapturedStderr();
}

// For 123.45 the trace shows the qualifier, the text, exponent 2 and count 3, then the digit pairs
// 01 23 45. A RECORD prints its own line, then each member, tab-indented, inside braces.
TEST_F(FieldText, DebugTraces) {
    EXPECT_EQ(traceOf(dec("123.45").f), "(t:DECIMAL(16,2) v:'123.45' i: e:2 d:3 01 23 45)\r\n");
    EXPECT_EQ(traceOf(nullOf(TY_INTEGER, 4).f), "(t: INTEGER v:'NULL' i:)\r\n");
    EXPECT_EQ(traceOf(datetime(QUAL_DT_YEAR_TO_DAY, "1999-03-07").f),
              "(t:DATETIME YEAR TO DAY v:'1999-03-07' i:19990307000000.000 e:7 d:4)\r\n");
    SF sf{"scr", 2};
    Field s{reinterpret_cast<char*>(&sf), &Field::FT_SF};
    std::string t = traceOf(s);
    EXPECT_EQ(t.substr(0, 12), "(t:  ScrFld ");
    // For the screen field, only its name and index fragment is looked for in the trace.
    EXPECT_NE(t.find(" n:'scr' i:2)\n\r"), std::string::npos);
    FieldType tInt{TY_INTEGER, 4, 0, nullptr, nullptr};
    Member m[1] = {{0, &tInt, "n"}};
    FieldType rec{TY_RECORD, 4, 1, nullptr, m};
    int32_t five = 5;
    Field r{reinterpret_cast<char*>(&five), &rec};
    EXPECT_EQ(traceOf(r), "(t:  RECORD v:'' i:)\r\n{\r\n\t(t: INTEGER v:'5' i:)\r\n}\r\n");
}

// The Field's data is the address of an Obj pointer, typed as ObjectP. typeName then gives the
// object's className, and debug runs objDebug. With the handle set to null, the type name falls
// back to "ObjectP".
TEST_F(FieldText, ObjectHandlesNameTheirClass) {
    Probe probe;
    Obj* handle = &probe;
    Field h{reinterpret_cast<char*>(&handle), &Field::FT_SF};
    FieldType objType{TY_ObjectP, sizeof(void*), 0, nullptr, nullptr};
    h.type = &objType;
    EXPECT_STREQ(h.typeName(), "Probe");
    EXPECT_EQ(h.the_ObjectP(), &handle);
    EXPECT_NE(traceOf(h).find("probe-debug"), std::string::npos);
    handle = nullptr;
    EXPECT_STREQ(h.typeName(), "ObjectP");
}

}  // namespace

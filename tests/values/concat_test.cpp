// Concat: display lists with widths, alignment, NULL, columns and
// capacities; testRange of INCLUDE lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "valuekit.h"
#include "values/concat.h"
#include "values/date.h"
#include "values/matches.h"

using namespace valuekit;

namespace {

// Concatenation tests run under the MdyDates fixture, so DATE values display as month/day/year
// text.
class ConcatTest : public MdyDates {};

// Builds a fresh Concat with the given clip flag and capacity 0, then appends one value. It checks
// that the length counter matches the terminated text before returning it.
std::string cat(int clip, const Val& v) {
    Concat c(clip, 0);
    c.ccConcat(&v.f);
    EXPECT_EQ((int)std::strlen(c.text()), c.length);
    return c.text();
}

// Unclipped, values keep their display width: INTEGER 11 places, SMALLINT 6, DECIMAL 18, FLOAT 14,
// DATE 10. A NULL shows as that many blanks, and a NULL VARCHAR as one blank. Clipping drops
// numeric padding and turns a NULL into "". CHAR keeps its trailing blanks either way.
TEST_F(ConcatTest, OneValueByType) {
    struct Case {
        const char* what;
        Val v;
        std::string plain, clipped;
    };
    const std::vector<Case> cases = {
        {"INTEGER", integer(57), "         57", "57"},
        {"NULL INTEGER", nullOf(TY_INTEGER, 4), std::string(11, ' '), ""},
        {"SMALLINT", smallint(-5), "    -5", "-5"},
        {"DECIMAL", dec("12.5"), std::string(13, ' ') + "12.50", "12.50"},
        {"FLOAT", dbl(2.5), std::string(10, ' ') + "2.50", "2.50"},
        {"CHAR keeps blanks", chars("ab", 5), "ab   ", "ab   "},
        {"NULL CHAR", chars("", 5), "     ", ""},
        {"VARCHAR", varchar("xy", 8), "xy", "xy"},
        {"NULL VARCHAR", varchar("", 8), " ", ""},
        {"cChar", literal("lit"), "lit", "lit"},
        {"DATE", date(36525), "01/01/2000", "01/01/2000"},
        {"NULL DATE", nullOf(TY_DATE, 4), std::string(10, ' '), ""},
        {"DATETIME", datetime(QUAL_DT_YEAR_TO_DAY, "1999-03-07"), "1999-03-07", "1999-03-07"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cat(0, c.v), c.plain);
        EXPECT_EQ(cat(1, c.v), c.clipped);
    }
}

// setColumn(n) pads the current line with blanks up to n-1 characters: "abc" at column 10 becomes
// 9 characters. Offset 18 is where the line after "\n" starts: 9 + 8 + 1. A TY_Column value pads
// like setColumn with its stored int, so 8 gives "xy" plus 5 blanks. A negative column changes
// nothing.
TEST_F(ConcatTest, ColumnsPadTheCurrentLine) {
    Concat c(0, 0);
    c.ccConcat("abc");
    c.setColumn(10);
    EXPECT_EQ(std::string(c.text()), "abc      ");
    c.ccConcat("defghijk");
    c.setColumn(10);
    EXPECT_EQ(c.length, 17);  // a line already that long is not changed
    c.ccConcat("\nxy");
    c.setColumn(5);
    EXPECT_EQ(std::string(c.text()).substr(18), "xy  ");
    Val col = typed(TY_Column, 4);
    fieldStore<int32_t>(col.store, 8);
    c.ccConcat(&col.f);
    EXPECT_EQ(std::string(c.text()).substr(18), "xy     ");
    c.setColumn(-3);
    EXPECT_EQ(std::string(c.text()).substr(18), "xy     ");
    // Columns at the ends of the 32-bit range: no overflow, no line of two
    // thousand million blanks.
    fieldStore<int32_t>(col.store, INT32_MIN + 1);
    c.ccConcat(&col.f);
    EXPECT_EQ(std::string(c.text()).substr(18), "xy     ");
    fieldStore<int32_t>(col.store, INT32_MAX);
    c.ccConcat(&col.f);
    // INT32_MAX is held to Concat::MAX_COLUMN, so the line reaches MAX_COLUMN-1 characters past
    // its start at 18.
    EXPECT_EQ(c.length, 18 + Concat::MAX_COLUMN - 1);
}

// A fixed capacity of 5 cuts the 10-character CHAR to 5. Later values and column padding are then
// dropped, so the text and the length stay at 5.
TEST_F(ConcatTest, FixedCapacityCutsAndStops) {
    Concat c(0, 5);
    Val long10 = chars("abcdefghij", 10);
    c.ccConcat(&long10.f);
    EXPECT_EQ(std::string(c.text()), "abcde");
    Val i = integer(1);
    c.ccConcat(&i.f);
    EXPECT_EQ(std::string(c.text()), "abcde");
    c.setColumn(40);
    EXPECT_EQ(c.length, 5);
    // A second buffer with 4 places: a number wider than the space left turns into stars instead
    // of being cut.
    Concat n(0, 4);
    Val wide = integer(123456);
    n.ccConcat(&wide.f);  // the number gets the 4 places left: stars
    EXPECT_EQ(std::string(n.text()), "****");
}

// Capacity 0 makes the buffer growable, starting at 80 and growing to fit each value or text.
// setSize does not shrink it, and ccInit empties the text.
TEST_F(ConcatTest, GrowsForValuesAndTexts) {
    Concat c(0, 0);
    EXPECT_EQ(c.capacity, 80);
    Val wide = chars(std::string(100, 'w').c_str(), 100);
    c.ccConcat(&wide.f);
    EXPECT_EQ(c.length, 100);
    EXPECT_GE(c.capacity, 100);
    std::string big(5000, 't');
    c.ccConcat(big.c_str());
    EXPECT_EQ(c.length, 5100);
    EXPECT_EQ(std::string(c.text()), std::string(100, 'w') + big);
    c.setSize(10);  // never shrinks
    EXPECT_GE(c.capacity, 5100);
    c.ccInit();
    EXPECT_EQ(c.length, 0);
    EXPECT_STREQ(c.text(), "");
}

// 100000 appends of two characters force many reallocations. The length and strlen must both end
// at 200000.
TEST_F(ConcatTest, ManyShortTexts) {
    Concat c(0, 0);
    for (int i = 0; i < 100000; i++)
        c.ccConcat("ab");
    EXPECT_EQ(c.length, 200000);
    EXPECT_EQ(std::strlen(c.text()), 200000u);
}

// Items are split on '|'. "lo:hi" admits its bounds inclusively, and a backslash escapes '|' or
// ':'. A reversed range admits nothing. NULL is admitted only by an empty item or an empty list.
// An item that is not a number does not stop a later item from matching.
TEST_F(ConcatTest, RangeLists) {
    struct Case {
        const char* what;
        Val v;
        const char* range;
        int admitted;
    };
    const std::vector<Case> cases = {
        {"alternative", integer(5), "1|3|4:6", 1},
        {"outside", integer(7), "1|3|4:6", 0},
        {"low bound", integer(4), "4:6", 1},
        {"high bound", integer(6), "4:6", 1},
        {"inside decimals", dec("4.5"), "4:6", 1},
        {"reversed range", integer(5), "6:4", 0},
        {"NULL and an empty item", nullOf(TY_INTEGER, 4), "1|", 1},
        {"NULL without one", nullOf(TY_INTEGER, 4), "1|2", 0},
        {"NULL and an empty list", nullOf(TY_CHAR, 4), "", 1},
        {"text range", chars("b", 3), "a:c", 1},
        {"text outside", chars("d", 3), "a:c", 0},
        {"escaped bar", chars("a|b", 3), "a\\|b", 1},
        {"escaped colon", chars("a:b", 3), "x|a\\:b", 1},
        {"dates", date(36600), "01/01/2000:12/31/2000", 1},
        {"date outside", date(36400), "01/01/2000:12/31/2000", 0},
        {"text not a number", integer(5), "abc|5", 1},
    };
    for (auto c : cases)
        EXPECT_EQ(testRange(c.v.f, c.range), c.admitted) << c.what;
    // A null range pointer admits nothing.
    EXPECT_EQ(testRange(integer(1).f, nullptr), 0);
}

}  // namespace

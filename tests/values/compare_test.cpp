// fieldCmp: the kinds over the 20 x 20 type pairs and the comparisons
// each kind makes, NULL included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "valuekit.h"
#include "values/compare.h"
#include "values/date.h"

using namespace valuekit;

namespace {

// Each entry is an ordered pair of operand types and the kind fieldCmpKind must give for it.
// Neighbouring entries differ in one type so that a change of kind shows, e.g. SMALLINT with
// SMALLINT is CK_SHORT but SMALLINT with INTEGER is CK_SHORT_LONG.
TEST(CmpKinds, TellingEntries) {
    struct E {
        Type l, r;
        // Kept as int because fieldCmpKind's result is compared as an int below.
        int kind;
    };
    // Operand order matters: INTEGER then SMALLINT expects CK_LONG_SHORT, while the reverse
    // expects CK_SHORT_LONG. DATETIME with CHAR expects CK_DATETIME, yet DATETIME with VARCHAR in
    // either order expects CK_NONE. The last entry casts -1 to Type so that a value outside the
    // listed types must also give CK_NONE.
    const E entries[] = {
        {TY_SMALLINT, TY_SMALLINT, CK_SHORT},
        {TY_SMALLINT, TY_INTEGER, CK_SHORT_LONG},
        {TY_INTEGER, TY_SMALLINT, CK_LONG_SHORT},
        {TY_INTEGER, TY_INTEGER, CK_LONG},
        {TY_SMALLINT, TY_SMALLFLOAT, CK_FLOAT},
        {TY_SMALLFLOAT, TY_INTEGER, CK_FLOAT},
        {TY_SMALLFLOAT, TY_SMALLFLOAT, CK_FLOAT},
        {TY_INTEGER, TY_FLOAT, CK_DOUBLE},
        {TY_FLOAT, TY_SMALLFLOAT, CK_DOUBLE},
        {TY_FLOAT, TY_FLOAT, CK_DOUBLE},
        {TY_char, TY_FLOAT, CK_TEXT_FLOAT},
        {TY_FLOAT, TY_CHAR, CK_TEXT_FLOAT},
        {TY_sChar, TY_FLOAT, CK_TEXT_FLOAT},
        {TY_cChar, TY_FLOAT, CK_DECIMAL},
        {TY_FLOAT, TY_VARCHAR, CK_DECIMAL},
        {TY_CHAR, TY_INTEGER, CK_DECIMAL},
        {TY_INTEGER, TY_CHAR, CK_DECIMAL},
        {TY_DECIMAL, TY_MONEY, CK_DECIMAL},
        {TY_SMALLFLOAT, TY_DECIMAL, CK_DECIMAL},
        {TY_VARCHAR, TY_MONEY, CK_DECIMAL},
        {TY_CHAR, TY_VARCHAR, CK_TEXT},
        {TY_cChar, TY_sChar, CK_TEXT},
        {TY_INTERVAL, TY_CHAR, CK_INTERVAL_TEXT},
        {TY_INTERVAL, TY_VARCHAR, CK_INTERVAL_TEXT},
        {TY_cChar, TY_INTERVAL, CK_TEXT_INTERVAL},
        {TY_INTERVAL, TY_INTERVAL, CK_INTERVAL},
        {TY_INTERVAL, TY_DATE, CK_NONE},
        {TY_DATETIME, TY_INTERVAL, CK_NONE},
        {TY_DATETIME, TY_CHAR, CK_DATETIME},
        {TY_char, TY_DATETIME, CK_DATETIME},
        {TY_DATETIME, TY_DATETIME, CK_DATETIME},
        {TY_DATE, TY_DATETIME, CK_DATETIME},
        {TY_DATETIME, TY_VARCHAR, CK_NONE},
        {TY_VARCHAR, TY_DATETIME, CK_NONE},
        {TY_DATETIME, TY_INTEGER, CK_NONE},
        {TY_DATE, TY_VARCHAR, CK_DATE},
        {TY_SMALLINT, TY_DATE, CK_DATE},
        {TY_DATE, TY_FLOAT, CK_DATE},
        {TY_DATE, TY_DATE, CK_DATE},
        {TY_MONEY, TY_DATE, CK_DATE},
        {TY_BYTE, TY_BYTE, CK_NONE},
        {TY_TEXT, TY_CHAR, CK_NONE},
        {TY_RECORD, TY_RECORD, CK_NONE},
        {TY_ScrFld, TY_cChar, CK_NONE},
        {TY_Column, TY_INTEGER, CK_NONE},
        {static_cast<Type>(-1), TY_INTEGER, CK_NONE},
    };
    // The streamed pair is printed only when the check fails, naming the entry at fault.
    for (const E& e : entries)
        EXPECT_EQ(fieldCmpKind(e.l, e.r), e.kind) << e.l << "," << e.r;
}

// Every row and column of a type that cannot be compared is kind 14, and
// swapping the operands swaps only the one-sided kinds.
TEST(CmpKinds, TableShape) {
    // Gives the kind expected once the operands are swapped. Only the two one-sided pairs exchange
    // (short/long and interval/text). Every other kind, CK_NONE included, is its own mirror.
    auto mirror = [](int k) {
        switch (k) {
            case CK_SHORT_LONG:
                return (int)CK_LONG_SHORT;
            case CK_LONG_SHORT:
                return (int)CK_SHORT_LONG;
            case CK_INTERVAL_TEXT:
                return (int)CK_TEXT_INTERVAL;
            case CK_TEXT_INTERVAL:
                return (int)CK_INTERVAL_TEXT;
            default:
                return k;
        }
    };
    // Walks every CMP_TYPES x CMP_TYPES pair by plain int index, so each type number in the table
    // is reached, not just the named ones.
    for (int l = 0; l < CMP_TYPES; l++) {
        for (int r = 0; r < CMP_TYPES; r++) {
            int k = fieldCmpKind(l, r);
            // Example: for l = TY_SMALLINT and r = TY_INTEGER, k is CK_SHORT_LONG, so the swapped
            // call must give CK_LONG_SHORT.
            EXPECT_EQ(fieldCmpKind(r, l), mirror(k)) << l << "," << r;
            // Blocked pairs have BYTE, TEXT or any type numbered at or above TY_RECORD on either
            // side. The >= test counts every enumerator from TY_RECORD up as non-comparable.
            bool blocked = l == TY_BYTE || l == TY_TEXT || l >= TY_RECORD || r == TY_BYTE ||
                           r == TY_TEXT || r >= TY_RECORD;
            if (blocked) {
                EXPECT_EQ(k, CK_NONE) << l << "," << r;
            }
        }
    }
}

// Runs the comparisons under the MdyDates fixture, which the cases that compare dates with text
// run in.
class CompareTest : public MdyDates {};

// Each case holds two values and the expected fieldCmp result: -1, 0 or 1 for an ordering, or
// NULL_BOOL when the pair cannot be compared.
TEST_F(CompareTest, Table) {
    struct Case {
        const char* what;
        Val a, b;
        int result;
    };
    // Interval qualifier with DAY and HOUR units. The INTERVAL texts "5 03" and "1 00" below are
    // read under it.
    const int DAY3_HOUR = qualDtMake(5, DU_DAY, DU_HOUR);
    // Text compares as unsigned bytes with CHAR blank padding, so "ab" padded (0x20) sorts above
    // "ab\t" (0x09), and 0xE9 sorts above 'z'. Text against a number is read as a decimal, so "10"
    // beats 9. INTEGER 16777217 equals SMALLFLOAT 16777216 because single precision cannot hold
    // 2^24+1. NULL DECIMAL gives -1 on either side, while NULL FLOAT is ordered both ways.
    const std::vector<Case> cases = {
        {"CHAR padded = VARCHAR", chars("ab", 5), varchar("ab", 5), 0},
        {"blank above tab", varchar("ab", 5), varchar("ab\t", 5), 1},
        {"tab below blank", varchar("ab\t", 5), chars("ab", 5), -1},
        {"unsigned bytes", chars("\xe9", 2), chars("z", 2), 1},
        {"text order", literal("abc"), chars("abd", 3), -1},
        {"empty text not comparable", chars("", 3), chars("a", 3), NULL_BOOL},
        {"text as decimal", chars("10", 3), integer(9), 1},
        {"decimal both ways", integer(9), chars("10", 3), -1},
        {"bad text", chars("x", 3), integer(9), NULL_BOOL},
        {"empty VARCHAR as decimal NULL", varchar("", 3), integer(9), -1},
        {"SMALLINT", smallint(-2), smallint(3), -1},
        {"SMALLINT NULL below all", nullOf(TY_SMALLINT, 2), smallint(-32767), -1},
        {"SMALLINT INTEGER", smallint(5), integer(70000), -1},
        {"INTEGER SMALLINT", integer(70000), smallint(5), 1},
        {"INTEGER", integer(-1), integer(-1), 0},
        {"SMALLFLOAT FLOAT as double", smallfloat(0.1f), dbl(0.1), 1},
        {"INTEGER SMALLFLOAT as single", integer(16777217), smallfloat(16777216.0f), 0},
        {"SMALLFLOAT INTEGER", smallfloat(2.5f), integer(2), 1},
        {"FLOAT", dbl(-1e300), dbl(1e300), -1},
        {"FLOAT NULL below numbers", nullOf(TY_FLOAT, 8), dbl(-1e300), -1},
        {"FLOAT NULL above none", dbl(-1e300), nullOf(TY_FLOAT, 8), 1},
        {"FLOAT NULLs equal", nullOf(TY_FLOAT, 8), nullOf(TY_FLOAT, 8), 0},
        {"SMALLFLOAT NULL", nullOf(TY_SMALLFLOAT, 4), integer(-5), -1},
        {"CHAR FLOAT", chars("2.5", 3), dbl(2.5), 0},
        {"CHAR FLOAT bad", chars("abc", 3), dbl(2.5), NULL_BOOL},
        {"cChar FLOAT as decimal", literal("2.5"), dbl(2.25), 1},
        {"DECIMAL MONEY", dec("1.5"), money("1.50"), 0},
        {"DECIMAL negative", dec("-2"), dec("-1.5"), -1},
        {"DECIMAL zero vs negative", dec("0"), dec("-0.01"), 1},
        {"DECIMAL NULL", nullOf(TY_DECIMAL, 22), dec("1"), -1},
        {"DECIMAL NULL right", dec("1"), nullOf(TY_DECIMAL, 22), -1},
        {"DECIMAL FLOAT", dec("0.1"), dbl(0.1), 0},
        {"DATE text", date(36525), chars("01/01/2000", 10), 0},
        {"DATE INTEGER", date(36525), integer(36524), 1},
        {"DATE DECIMAL", dec("36526"), date(36525), 1},
        {"DATETIME text", datetime(QUAL_DT_YEAR_TO_DAY, "1999-03-07"), chars("1999-03-08", 10), -1},
        {"text DATETIME", chars("1999-03-08", 10), datetime(QUAL_DT_YEAR_TO_DAY, "1999-03-07"), 1},
        {"DATETIME DATE", datetime(QUAL_DT_YEAR_TO_DAY, "1999-03-07"), date(36225), 0},
        {"DATETIME other units",
         datetime(qualDtMake(14, DU_YEAR, DU_SECOND), "1999-03-07 10:00:00"),
         datetime(QUAL_DT_YEAR_TO_DAY, "1999-03-06"), 1},
        {"DATETIME bad text", datetime(QUAL_DT_YEAR_TO_DAY, "1999-03-07"), chars("1999-03x", 8),
         NULL_BOOL},
        {"DATETIME VARCHAR", datetime(QUAL_DT_YEAR_TO_DAY, "1999-03-07"), varchar("1999-03-07", 10),
         NULL_BOOL},
        {"INTERVAL text", interval(DAY3_HOUR, "5 03"), chars("5 04", 4), -1},
        {"text INTERVAL", varchar("6 00", 4), interval(DAY3_HOUR, "5 03"), 1},
        {"INTERVAL INTERVAL", interval(DAY3_HOUR, "1 00"),
         interval(qualDtMake(4, DU_HOUR, DU_HOUR), "24"), 0},
        {"INTERVAL number", interval(DAY3_HOUR, "5 03"), integer(5), NULL_BOOL},
        {"BYTE", typed(TY_BYTE, sizeof(void*)), typed(TY_BYTE, sizeof(void*)), NULL_BOOL},
    };
    // Each case is copied, and fieldCmp is handed the Field inside each Val.
    for (auto c : cases)
        EXPECT_EQ(fieldCmp(&c.a.f, &c.b.f), c.result) << c.what;
}

}  // namespace

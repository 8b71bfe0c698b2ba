// The two type-pair tables of the arithmetic operators.
#include <gtest/gtest.h>

#include "operators/optypes.h"
#include "values/field.h"

namespace {

// Both tables are flat OP_TYPES by OP_TYPES arrays, with a row for the left type and a column for
// the right, so the pair (l, r) sits at l * OP_TYPES + r.
int arith(int l, int r) { return arithTypeTable[l * OP_TYPES + r]; }
int interval(int l, int r) { return intervalTypeTable[l * OP_TYPES + r]; }

// Type groups whose rules the tests check against every member; the opaque types combine with
// nothing.
const Type texts[] = {TY_cChar, TY_char, TY_CHAR, TY_sChar, TY_VARCHAR};
const Type numbers[] = {TY_SMALLINT, TY_INTEGER, TY_SMALLFLOAT, TY_FLOAT, TY_DECIMAL, TY_MONEY};
const Type opaque[] = {TY_BYTE, TY_TEXT, TY_RECORD, TY_ARRAY, TY_ObjectP, TY_ScrFld};

// Entries where order or the exact text type matters. VARCHAR left of DATETIME is refused though
// CHAR is not, and DATETIME with VARCHAR on the right is an interval case without an interval
// sub-case.
TEST(OperatorTypeTables, TellingEntries) {
    EXPECT_EQ(arith(TY_VARCHAR, TY_DATETIME), AC_BAD);
    EXPECT_EQ(arith(TY_CHAR, TY_DATETIME), AC_INTERVAL);
    EXPECT_EQ(arith(TY_DATETIME, TY_VARCHAR), AC_INTERVAL);
    EXPECT_EQ(interval(TY_DATETIME, TY_VARCHAR), IC_NONE);
}

// One pair for each rule, with both table entries expected. MONEY wins over FLOAT, two texts
// compute as DECIMAL, and only AC_INTERVAL pairs carry an interval sub-case.
TEST(OperatorTypeTables, OneCasePerRuleOfTheTable) {
    struct Pair {
        Type l, r;
        int arith, interval;
    } pairs[] = {
        {TY_SMALLINT, TY_SMALLINT, AC_SHORT_SHORT, IC_NONE},
        {TY_SMALLINT, TY_INTEGER, AC_SHORT_LONG, IC_NONE},
        {TY_INTEGER, TY_SMALLINT, AC_LONG_SHORT, IC_NONE},
        {TY_INTEGER, TY_INTEGER, AC_LONG_LONG, IC_NONE},
        {TY_SMALLINT, TY_SMALLFLOAT, AC_FLOAT, IC_NONE},
        {TY_FLOAT, TY_INTEGER, AC_FLOAT, IC_NONE},
        {TY_SMALLFLOAT, TY_FLOAT, AC_FLOAT, IC_NONE},
        {TY_MONEY, TY_VARCHAR, AC_MONEY, IC_NONE},
        {TY_FLOAT, TY_MONEY, AC_MONEY, IC_NONE},
        {TY_MONEY, TY_MONEY, AC_MONEY, IC_NONE},
        {TY_CHAR, TY_sChar, AC_DECIMAL, IC_NONE},
        {TY_FLOAT, TY_VARCHAR, AC_DECIMAL, IC_NONE},
        {TY_DECIMAL, TY_SMALLINT, AC_DECIMAL, IC_NONE},
        {TY_SMALLFLOAT, TY_DECIMAL, AC_DECIMAL, IC_NONE},
        {TY_DATETIME, TY_INTERVAL, AC_DATETIME, IC_NONE},
        {TY_INTERVAL, TY_DATETIME, AC_DATETIME, IC_NONE},
        {TY_INTERVAL, TY_DATE, AC_DATETIME, IC_NONE},
        {TY_DATE, TY_INTERVAL, AC_DATETIME, IC_NONE},
        {TY_DATETIME, TY_DATETIME, AC_INTERVAL, IC_DT_DT},
        {TY_DATETIME, TY_DATE, AC_INTERVAL, IC_DT_DATE},
        {TY_DATETIME, TY_cChar, AC_INTERVAL, IC_DT_TEXT},
        {TY_INTERVAL, TY_INTERVAL, AC_INTERVAL, IC_IV_IV},
        {TY_INTERVAL, TY_VARCHAR, AC_INTERVAL, IC_IV_TEXT},
        {TY_sChar, TY_DATETIME, AC_INTERVAL, IC_TEXT_DT},
        {TY_VARCHAR, TY_INTERVAL, AC_INTERVAL, IC_TEXT_IV},
        {TY_DATE, TY_DATETIME, AC_INTERVAL, IC_DATE_DT},
        {TY_INTERVAL, TY_MONEY, AC_INTERVAL, IC_IV_NUMBER},
        {TY_SMALLINT, TY_INTERVAL, AC_INTERVAL, IC_NUMBER_IV},
        {TY_DATE, TY_DATE, AC_DATE_DATE, IC_NONE},
        {TY_char, TY_DATE, AC_DATE_DATE, IC_NONE},
        {TY_DATE, TY_MONEY, AC_DATE_NUMBER, IC_NONE},
        {TY_FLOAT, TY_DATE, AC_DATE_NUMBER, IC_NONE},
        {TY_DATETIME, TY_DECIMAL, AC_BAD, IC_NONE},
        {TY_SMALLINT, TY_DATETIME, AC_BAD, IC_NONE},
        {TY_TEXT, TY_CHAR, AC_BAD, IC_NONE},
        {TY_INTEGER, TY_RECORD, AC_BAD, IC_NONE},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(arith(p.l, p.r), p.arith) << p.l << "," << p.r;
        EXPECT_EQ(interval(p.l, p.r), p.interval) << p.l << "," << p.r;
    }
}

TEST(OperatorTypeTables, RulesThatHoldOnEitherSide) {
    for (Type t : texts)
        for (Type n : numbers) {
            // A text with any number computes as DECIMAL, except with MONEY, which keeps MONEY on
            // either side.
            int expected = n == TY_MONEY ? AC_MONEY : AC_DECIMAL;
            EXPECT_EQ(arith(t, n), expected) << t << "," << n;
            EXPECT_EQ(arith(n, t), expected) << n << "," << t;
            EXPECT_EQ(arith(TY_DATE, n), AC_DATE_NUMBER);
            EXPECT_EQ(arith(n, TY_DATE), AC_DATE_NUMBER);
            EXPECT_EQ(arith(TY_INTERVAL, n), AC_INTERVAL);
            EXPECT_EQ(arith(n, TY_INTERVAL), AC_INTERVAL);
            // A DATETIME with a number is refused from both sides, unlike DATE and INTERVAL.
            EXPECT_EQ(arith(TY_DATETIME, n), AC_BAD);
            EXPECT_EQ(arith(n, TY_DATETIME), AC_BAD);
        }
    for (Type t : texts) {
        EXPECT_EQ(arith(t, TY_DATE), AC_DATE_DATE);
        EXPECT_EQ(arith(TY_DATE, t), AC_DATE_DATE);
        EXPECT_EQ(arith(TY_INTERVAL, t), AC_INTERVAL);
        // A text beside an INTERVAL is an interval sub-case on whichever side it stands.
        EXPECT_EQ(interval(TY_INTERVAL, t), IC_IV_TEXT);
        EXPECT_EQ(interval(t, TY_INTERVAL), IC_TEXT_IV);
        EXPECT_EQ(arith(TY_DATETIME, t), AC_INTERVAL);
        // Only VARCHAR is refused left of a DATETIME.
        EXPECT_EQ(arith(t, TY_DATETIME), t == TY_VARCHAR ? AC_BAD : AC_INTERVAL);
        EXPECT_EQ(interval(t, TY_DATETIME), t == TY_VARCHAR ? IC_NONE : IC_TEXT_DT);
    }
    // Every code below OP_TYPES is tried beside each opaque type, on the left and on the right.
    for (Type o : opaque)
        for (int t = 0; t < OP_TYPES; t++) {
            EXPECT_EQ(arith(o, t), AC_BAD);
            EXPECT_EQ(arith(t, o), AC_BAD);
        }
}

// Sub-cases exist only where the arithmetic case asks for them, and codes
// beyond the tables cannot be combined.
TEST(OperatorTypeTables, SubCasesOnlyForIntervalResults) {
    for (int l = 0; l < OP_TYPES; l++)
        for (int r = 0; r < OP_TYPES; r++) {
            // Every entry must lie in the range from AC_SHORT_SHORT to AC_BAD.
            EXPECT_TRUE(arith(l, r) >= AC_SHORT_SHORT && arith(l, r) <= AC_BAD);
            if (arith(l, r) != AC_INTERVAL) {
                EXPECT_EQ(interval(l, r), IC_NONE) << l << "," << r;
            }
        }
    // arithCase and intervalCase take codes outside the tables, including -1, and answer AC_BAD or
    // IC_NONE for them.
    EXPECT_EQ(arithCase(TY_Column, TY_INTEGER), AC_BAD);
    EXPECT_EQ(arithCase(TY_INTEGER, TY_DATA), AC_BAD);
    EXPECT_EQ(arithCase(-1, TY_INTEGER), AC_BAD);
    EXPECT_EQ(intervalCase(TY_List, TY_INTERVAL), IC_NONE);
}

}  // namespace

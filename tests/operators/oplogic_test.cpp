// Comparison and logic operators: comparisons across types, NULL, values
// that do not compare, truth values of texts, IS NULL and the WHEN test.
#include "operators/oplogic.h"
#include "tests/operators/opkit.h"

namespace {

// Short names for operator-table rows; a row index picks both the operator run by oper and its
// name in opL.
constexpr int EQ = OPR_Op2Eq, NE = OPR_Op2Ne, LT = OPR_Op2Lt, LE = OPR_Op2Le, GT = OPR_Op2Gt,
              GE = OPR_Op2Ge;
constexpr int AND = OPR_Op2And, OR = OPR_Op2Or;

struct Relation {
    int row;
    Operand left, right;
    const char* value;  // SMALLINT 1 or 0; null: NULL
};

// A null expected value means the result itself must be NULL, as in 1 <> NULL. In the tab case
// "ab" is read as "ab " against "ab" followed by a tab, and a blank (32) is above a tab (9), so GT
// holds.
const Relation relations[] = {
    {EQ, Sm("1"), In("1"), "1"},
    {LT, In("-2147483647"), Sm("-32767"), "1"},
    {GE, Sm("5"), Sm("6"), "0"},
    {NE, In("1"), In(nullptr), nullptr},
    {EQ, In(nullptr), In(nullptr), nullptr},
    {EQ, Ch(3, nullptr), Ch(3, nullptr), nullptr},
    // Texts: blank-padded, bytes unsigned.
    {EQ, Ch(5, "ab"), Vc(10, "ab"), "1"},
    {GT, Vc(5, "ab"), Vc(5, "ab\t"), "1"},
    {LT, Txt("a"), Txt("\xe9"), "1"},
    // Text with a number: as decimals; not a number: not comparable.
    {GT, Ch(3, "10"), In("9"), "1"},
    {EQ, Ch(3, "x"), In("1"), nullptr},
    {EQ, Dec("1.50"), Fl("1.5"), "1"},
    {LE, Mon("2"), Dec("1.99", 8, 2), "0"},
    {EQ, Sf("0.5"), Fl("0.5"), "1"},
    // Dates, DATETIME and INTERVAL.
    {LT, Dat("2024-02-29"), Dat("2024-03-01"), "1"},
    {EQ, Dat("2024-02-29"), Ch(10, "2024-02-29"), "1"},
    {GT, Dt(YEAR_TO_SECOND, "2024-03-07 10:30:01"), Dt(YEAR_TO_SECOND, "2024-03-07 10:30:00"), "1"},
    {EQ, Dt(YEAR_TO_DAY, "2024-03-07"), Dat("2024-03-07"), "1"},
    {LT, Iv(DAY_TO_SECOND, "0 23:59:59"), Iv(DAY_TO_DAY, "1"), "1"},
    {EQ, Dt(YEAR_TO_DAY, "2024-03-07"), In("1"), nullptr},
};

TEST_F(OpTest, ComparisonsAcrossTypes) {
    for (const Relation& c : relations) {
        Var l(c.left), r(c.right);
        Outcome o = oper(c.row, l, r);
        SCOPED_TRACE(std::string(opL[c.row].name) + " " + (c.left.text ? c.left.text : "NULL") +
                     " " + (c.right.text ? c.right.text : "NULL"));
        EXPECT_EQ(o.type, TY_SMALLINT);
        EXPECT_TRUE(valueIs(o, c.value));
        EXPECT_EQ(o.cls, 0);
    }
}

// Each relation holds for exactly the orders it names.
TEST_F(OpTest, EveryRelationOverTheThreeOrders) {
    // Same order as the columns of holds: holds[k][i] is rows[i] applied to lefts[k] and 2, so k =
    // 0, i = 2 is 1 < 2, which holds.
    const int rows[] = {EQ, NE, LT, LE, GT, GE};
    const char* holds[3][6] = {
        // EQ   NE   LT   LE   GT   GE
        {"0", "1", "1", "1", "0", "0"},  // 1 against 2
        {"1", "0", "0", "1", "0", "1"},  // 2 against 2
        {"0", "1", "0", "0", "1", "1"},  // 3 against 2
    };
    const char* lefts[3] = {"1", "2", "3"};
    for (int k = 0; k < 3; k++)
        for (int i = 0; i < 6; i++) {
            // One left number as INTEGER, DECIMAL and CHAR(2) against SMALLINT 2, so text and
            // decimal comparisons must agree with integer ones.
            for (Operand left : {In(lefts[k]), Dec(lefts[k]), Ch(2, lefts[k])}) {
                Var l(left), r(Sm("2"));
                Outcome o = oper(rows[i], l, r);
                EXPECT_TRUE(valueIs(o, holds[k][i]))
                    << opL[rows[i]].name << " " << lefts[k] << " type " << left.type;
            }
        }
}

TEST_F(OpTest, LogicTakesTheTruthOfAnyValue) {
    // A false side makes AND 0 even beside NULL, and a true side makes OR 1. AND of NULL with a
    // true value and OR of NULL with a false one stay NULL. The text "0" is false, "abc" is true
    // and this DATE is false.
    const Relation cases[] = {
        {AND, Ch(3, "abc"), In("7"), "1"},       {AND, Ch(3, "0"), In(nullptr), "0"},
        {AND, In(nullptr), Dec("0.5"), nullptr}, {OR, Ch(3, nullptr), Fl("0"), nullptr},
        {OR, Dec("0"), Ch(3, "12"), "1"},        {OR, Dat("1899-12-31"), Sm("0"), "0"},
    };
    for (const Relation& c : cases) {
        Var l(c.left), r(c.right);
        Outcome o = oper(c.row, l, r);
        EXPECT_TRUE(valueIs(o, c.value))
            << opL[c.row].name << " " << (c.left.text ? c.left.text : "NULL");
    }
    // NOT uses the same truth: a non-empty text gives 0, zero gives 1, and NULL stays NULL.
    Var t(Ch(1, "x")), f(Sm("0")), n(Sm(nullptr));
    EXPECT_TRUE(valueIs(oper(OPR_Op1Not, t), "0"));
    EXPECT_TRUE(valueIs(oper(OPR_Op1Not, f), "1"));
    EXPECT_TRUE(valueIs(oper(OPR_Op1Not, n), nullptr));
}

TEST_F(OpTest, IsNullOfEveryKindOfValue) {
    struct Case {
        Operand v;
        bool null;
    } cases[] = {
        {Ch(3, nullptr), true}, {Ch(3, "   "), false}, {Vc(3, nullptr), true},
        {In("0"), false},       {In(nullptr), true},   {Dec(nullptr), true},
        {Fl(nullptr), true},    {Dat(nullptr), true},  {Dt(YEAR_TO_DAY, nullptr), true},
        {Rec(), false},
    };
    for (const Case& c : cases) {
        // Each operator gets its own variable built from the same operand, so neither check sees
        // what the other did to its value.
        Var a(c.v), b(c.v);
        EXPECT_TRUE(valueIs(oper(OPR_Op1IsNull, a), c.null ? "1" : "0")) << "type " << c.v.type;
        EXPECT_TRUE(valueIs(oper(OPR_Op1IsNotNull, b), c.null ? "0" : "1")) << "type " << c.v.type;
    }
}

// CASE x WHEN a ...: an unequal WHEN leaves x for the next one.
TEST_F(OpTest, WhenTestConsumesTheCaseValueOnlyWhenItMatches) {
    Var x(In("5")), six(Sm("6")), five(Ch(2, "5")), none(In(nullptr)), nullX(In(nullptr));
    op_pushV(x.f());
    for (Var* when : {&six, &none}) {
        op_pushV(when->f());
        // When the values differ, rts_Op2Test pops only the WHEN value and keeps x as the current
        // entry for the next WHEN.
        rts_Op2Test();
        Outcome o = take();
        EXPECT_TRUE(valueIs(o, "0"));
        ASSERT_EQ(stDepth(), 1);
        EXPECT_EQ(stack->cur, x.f());
    }
    // The text "5" equals INTEGER 5 because texts compare with numbers as decimals, so x is
    // consumed and the stack is empty once the result is taken.
    op_pushV(five.f());
    rts_Op2Test();
    EXPECT_TRUE(valueIs(take(), "1"));
    EXPECT_EQ(stDepth(), 0);
    // NULL never matches, not even NULL.
    op_pushV(nullX.f());
    op_pushV(none.f());
    rts_Op2Test();
    EXPECT_TRUE(valueIs(take(), "0"));
    EXPECT_EQ(stDepth(), 1);
}

// rts_OpBool pops one value and returns its truth as an int; NULL reads as 0, and the stack is
// left empty each time.
TEST_F(OpTest, ConditionsTakeNullAsFalse) {
    const struct {
        Operand v;
        int result;
    } cases[] = {{Sm("1"), 1},     {In("0"), 0},        {In(nullptr), 0},
                 {Ch(2, "ab"), 1}, {Ch(2, nullptr), 0}, {Dec("0.01"), 1}};
    for (const auto& c : cases) {
        Var v(c.v);
        op_pushV(v.f());
        EXPECT_EQ(rts_OpBool(), c.result) << "type " << c.v.type;
        EXPECT_EQ(stDepth(), 0);
    }
}

}  // namespace

// The arithmetic operators through the operator table: result types of
// the type-pair cases, NULL, overflow boundaries, division by zero,
// conversions of text operands, dates, DATETIME and INTERVAL.
#include <gmock/gmock.h>

#include "operators/opcommon.h"
#include "tests/operators/opkit.h"
#include "values/decimal.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// One case of a binary operator: the row of opL that runs it, the two operands pushed left then
// right, and what `take()` must report for the value left on the stack and the exception state.
struct Binary {
    int row;
    Operand left, right;
    // Compared with `Outcome::type`; every NULL-in row expects TY_SMALLINT whatever the operand
    // types, since NULL in gives the shared NULL out.
    int type;           // result type code
    // Checked by `valueIs`: text results must match to the byte, others compare by value, so "3.5"
    // matches a DECIMAL 3.50.
    const char* value;  // null: NULL
    // `take()` copies status and class only when bit 1 of `run` is set, so 0 here means no
    // exception was raised.
    int status = 0;     // status of the exception raised
    int cls = 0;        // its class, 0 when none
};

// Short names for the two exception classes the tables expect in the cls column.
constexpr int E = EXC_ERROR, X = EXC_EXPRESSION;
// Rows of the operator table: each row indexes opL both to call the operator and to name it in the
// trace.
constexpr int PL = OPR_Op2Pl, MI = OPR_Op2Mi, MU = OPR_Op2Mu, DI = OPR_Op2Di;

// The rows sit at the range edges, for example 46340 * 46340 = 2147395600 fits an INTEGER, while
// 46341 * 46341 = 2147488281 is past 2147483647 and comes back as DECIMAL. Rows with a null value
// and a nonzero status expect the error to leave NULL.
const Binary arithmetic[] = {
    // SMALLINT and INTEGER: INTEGER results, DECIMAL beyond the range.
    {PL, Sm("32767"), Sm("1"), TY_INTEGER, "32768"},
    {MU, Sm("-32767"), Sm("-32767"), TY_INTEGER, "1073676289"},
    {PL, In("2147483647"), In("1"), TY_DECIMAL, "2147483648"},
    {PL, In("2147483647"), In("0"), TY_INTEGER, "2147483647"},
    {PL, In("-2147483647"), Sm("-1"), TY_DECIMAL, "-2147483648"},
    {MI, In("-2147483647"), In("1"), TY_DECIMAL, "-2147483648"},
    {MI, In("0"), In("2147483647"), TY_INTEGER, "-2147483647"},
    {MI, In("2147483647"), In("-1"), TY_DECIMAL, "2147483648"},
    {MU, In("46340"), In("46340"), TY_INTEGER, "2147395600"},
    {MU, In("46341"), In("46341"), TY_DECIMAL, "2147488281"},
    {MU, In("-65536"), In("32768"), TY_DECIMAL, "-2147483648"},
    {MU, In("2147483647"), In("2147483647"), TY_DECIMAL, "4611686014132420609"},
    // Division of integers is decimal division.
    {DI, In("7"), In("2"), TY_DECIMAL, "3.5"},
    {DI, Sm("1"), Sm("3"), TY_DECIMAL, "0.33333333333333333333333333333333"},
    {DI, In("-7"), Sm("2"), TY_DECIMAL, "-3.5"},
    {DI, In("1"), In("0"), TY_DECIMAL, "0", DEC_ERR_DIVZERO, X},
    // Floating point: FLOAT results; a zero divisor gives 0 and -1202.
    {PL, Fl("1.5"), Sm("2"), TY_FLOAT, "3.5"},
    {MU, Sf("0.5"), Sf("4"), TY_FLOAT, "2"},
    {MI, In("1"), Fl("0.25"), TY_FLOAT, "0.75"},
    {DI, Fl("1"), In("0"), TY_FLOAT, "0", DEC_ERR_DIVZERO, X},
    {DI, Fl("1"), Fl("8"), TY_FLOAT, "0.125"},
    // DECIMAL and MONEY.
    {PL, Dec("1.25"), In("1"), TY_DECIMAL, "2.25"},
    {MU, Dec("1.5"), Fl("2"), TY_DECIMAL, "3"},
    {DI, Dec("1"), Dec("0"), TY_DECIMAL, "0", DEC_ERR_DIVZERO, X},
    {PL, Mon("10.50"), In("1"), TY_MONEY, "11.5"},
    {MU, Dec("2"), Mon("1.25"), TY_MONEY, "2.5"},
    {MI, Ch(5, "3"), Mon("1"), TY_MONEY, "2"},
    // Texts count as decimals; a text that is no number is an error.
    {PL, Ch(4, "12"), In("3"), TY_DECIMAL, "15"},
    {MU, Vc(5, "2.5"), Dec("2"), TY_DECIMAL, "5"},
    {DI, Txt("9"), Txt("4"), TY_DECIMAL, "2.25"},
    {PL, Ch(3, "abc"), In("1"), TY_DECIMAL, nullptr, -1213, E},
    // NULL in: the shared NULL out, nothing evaluated.
    {PL, Sm(nullptr), In("1"), TY_SMALLINT, nullptr},
    {MU, In("5"), In(nullptr), TY_SMALLINT, nullptr},
    {DI, Dec(nullptr), Dec("0"), TY_SMALLINT, nullptr},
    {MI, Ch(3, nullptr), Fl("1"), TY_SMALLINT, nullptr},
    {PL, Dat(nullptr), In("1"), TY_SMALLINT, nullptr},
    // DATE: day numbers.
    {MI, Dat("2024-03-01"), Dat("2024-02-01"), TY_INTEGER, "29"},
    {PL, Dat("2024-02-28"), In("1"), TY_DATE, "2024-02-29"},
    {PL, Sm("1"), Dat("2024-12-31"), TY_DATE, "2025-01-01"},
    {MI, Dat("2024-03-01"), Dec("1.9"), TY_DATE, "2024-02-29"},
    {DI, Dat("1900-01-11"), In("5"), TY_INTEGER, "2"},
    {DI, Dat("2024-01-01"), In("0"), TY_INTEGER, "0", DEC_ERR_DIVZERO, X},
    {MI, Dat("2024-03-01"), Ch(10, "2024-02-01"), TY_INTEGER, "29"},
    {PL, Dat("2024-03-01"), Ch(3, "2"), TY_DATE, nullptr, -1218, E},
    {MU, Dat("9999-12-31"), In("100000"), TY_DATE, nullptr, DEC_ERR_LONG, E},
    // DATETIME with INTERVAL, in either order; a DATE counts as YEAR TO DAY.
    {PL, Dt(YEAR_TO_SECOND, "2024-03-07 10:30:00"), Iv(DAY_TO_SECOND, "1 01:00:00"), TY_DATETIME,
     "2024-03-08 11:30:00"},
    {PL, Iv(DAY_TO_SECOND, "1 01:00:00"), Dt(YEAR_TO_SECOND, "2024-03-07 10:30:00"), TY_DATETIME,
     "2024-03-08 11:30:00"},
    {MI, Iv(DAY_TO_SECOND, "0 00:30:00"), Dt(YEAR_TO_SECOND, "2024-03-07 10:30:00"), TY_DATETIME,
     "2024-03-07 10:00:00"},
    {PL, Dat("2024-02-28"), Iv(DAY_TO_DAY, "2"), TY_DATETIME, "2024-03-01"},
    {PL, Dt(YEAR_TO_DAY, "2024-01-31"), Iv(MONTH_TO_MONTH, "1"), TY_DATETIME, nullptr},
    {MU, Dt(YEAR_TO_DAY, "2024-01-31"), Iv(DAY_TO_DAY, "1"), TY_DATETIME, nullptr},
    // INTERVAL results.
    {MI, Dt(YEAR_TO_SECOND, "2024-03-08 11:30:00"), Dt(YEAR_TO_SECOND, "2024-03-07 10:30:00"),
     TY_INTERVAL, "1 01:00:00"},
    {PL, Dt(YEAR_TO_SECOND, "2024-03-08 11:30:00"), Dt(YEAR_TO_SECOND, "2024-03-07 10:30:00"),
     TY_INTERVAL, nullptr},
    {MI, Dt(YEAR_TO_DAY, "2024-03-08"), Dat("2024-03-01"), TY_INTERVAL, "7"},
    {MI, Dat("2024-03-08"), Dt(YEAR_TO_DAY, "2024-03-01"), TY_INTERVAL, "7"},
    {MI, Dt(YEAR_TO_DAY, "2024-03-08"), Ch(10, "2024-03-01"), TY_INTERVAL, "7"},
    {MI, Dt(YEAR_TO_DAY, "2024-03-08"), Vc(10, "2024-03-01"), TY_INTERVAL, "7"},
    {MI, Ch(10, "2024-03-08"), Dt(YEAR_TO_DAY, "2024-03-01"), TY_INTERVAL, "7"},
    {MI, Dt(YEAR_TO_DAY, "2024-03-08"), Ch(10, "March"), TY_INTERVAL, nullptr, -1262, E},
    {PL, Iv(DAY_TO_SECOND, "1 01:00:00"), Iv(DAY_TO_SECOND, "0 23:00:00"), TY_INTERVAL,
     "2 00:00:00"},
    {MI, Iv(DAY_TO_SECOND, "1 01:00:00"), Ch(10, "1 00:00:01"), TY_INTERVAL, "0 00:59:59"},
    {PL, Vc(12, "0 00:00:01"), Iv(DAY_TO_SECOND, "1 01:00:00"), TY_INTERVAL, "1 01:00:01"},
    {MU, Iv(DAY_TO_SECOND, "1 01:00:00"), Iv(DAY_TO_SECOND, "1 00:00:00"), TY_INTERVAL, nullptr},
    {MU, Iv(DAY_TO_SECOND, "1 01:00:00"), In("2"), TY_INTERVAL, "2 02:00:00"},
    {MU, Sm("3"), Iv(DAY_TO_SECOND, "0 00:20:00"), TY_INTERVAL, "0 01:00:00"},
    {DI, Iv(DAY_TO_SECOND, "1 00:00:00"), Dec("4"), TY_INTERVAL, "0 06:00:00"},
    {DI, Iv(DAY_TO_SECOND, "1 00:00:00"), In("0"), TY_INTERVAL, nullptr, DEC_ERR_DIVZERO, X},
    {PL, Iv(DAY_TO_SECOND, "1 00:00:00"), In("1"), TY_INTERVAL, nullptr},
    {DI, In("2"), Iv(DAY_TO_SECOND, "1 00:00:00"), TY_INTERVAL, nullptr},
};

// Runs each row through `oper`, which also fails the test if the operator leaves anything on the
// stack besides its result.
TEST_F(OpTest, ArithmeticByTypePair) {
    for (const Binary& c : arithmetic) {
        // Var cannot be copied, so each iteration builds fresh variables from the row's operands.
        Var l(c.left), r(c.right);
        Outcome o = oper(c.row, l, r);
        // Names the operator and both operand texts so a failure in the loop shows its row; a null
        // text prints as NULL, because adding a null `char*` to a `std::string` is undefined.
        SCOPED_TRACE(std::string(opL[c.row].name) + " " + (c.left.text ? c.left.text : "NULL") +
                     " " + (c.right.text ? c.right.text : "NULL"));
        EXPECT_EQ(o.type, c.type);
        EXPECT_TRUE(valueIs(o, c.value));
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.cls, c.cls);
    }
}

// Rows of the Int forms, the two MOD rows and the power operator.
constexpr int IPL = OPR_Op2IntPl, IMI = OPR_Op2IntMi, IMU = OPR_Op2IntMu, IDI = OPR_Op2IntDi;
constexpr int MO = OPR_Op2Mo, MO2 = OPR_Op2Mo2, PO = OPR_Op2Po;

// The Int forms keep the low 32 bits of the exact result even when they raise DEC_ERR_LONG, for
// example -2147483647 - 2 = -2147483649, and adding 2^32 gives 2147483647. Likewise 65536 * 65536
// = 2^32 leaves 0. DIV truncates toward zero, so -7 / 2 gives -3. With a NULL right operand, NULL
// counts as 0 and the division raises DEC_ERR_DIVZERO.
const Binary integerForms[] = {
    // The Int forms: 32-bit operands (NULL counts as 0), the low 32 bits
    // of the exact result, -1215 beyond the range.
    {IPL, In("2147483646"), In("1"), TY_INTEGER, "2147483647"},
    {IPL, In("2147483647"), In("1"), TY_INTEGER, nullptr, DEC_ERR_LONG, E},
    {IMI, In("-2147483647"), In("2"), TY_INTEGER, "2147483647", DEC_ERR_LONG, E},
    {IMU, In("65536"), In("65536"), TY_INTEGER, "0", DEC_ERR_LONG, E},
    {IMU, In("-46341"), In("46340"), TY_INTEGER, "-2147441940"},
    {IMI, In(nullptr), Sm("1"), TY_INTEGER, "-1"},
    {IPL, Dec("2.9"), Ch(3, "3"), TY_INTEGER, "5"},
    {IDI, In("7"), In("2"), TY_INTEGER, "3"},
    {IDI, In("-7"), In("2"), TY_INTEGER, "-3"},
    {IDI, In("1"), In("0"), TY_INTEGER, "0", DEC_ERR_DIVZERO, X},
    {IDI, In("1"), In(nullptr), TY_INTEGER, "0", DEC_ERR_DIVZERO, X},
    // MOD: the sign of the left operand; NULL in.
    {MO, In("-7"), In("2"), TY_INTEGER, "-1"},
    {MO, In("7"), In("-2"), TY_INTEGER, "1"},
    {MO2, Sm("17"), Sm("5"), TY_INTEGER, "2"},
    {MO, In("-2147483647"), In("-1"), TY_INTEGER, "0"},
    {MO, In(nullptr), In("2"), TY_SMALLINT, nullptr},
    {MO, In("5"), In("0"), TY_INTEGER, "0", DEC_ERR_DIVZERO, X},
    // **: a DECIMAL result.
    {PO, In("2"), In("10"), TY_DECIMAL, "1024"},
    {PO, Dec("1.5"), Sm("2"), TY_DECIMAL, "2.25"},
    {PO, In("2"), In("-2"), TY_DECIMAL, "0.25"},
    {PO, In("0"), In("-1"), TY_DECIMAL, "0", DEC_ERR_DIVZERO, X},
    {PO, In("10"), In("70000"), TY_DECIMAL, nullptr, DEC_ERR_OVERFLOW, X},
    {PO, Dec(nullptr), In("2"), TY_SMALLINT, nullptr},
};

// Same loop as the type-pair test, over `integerForms`.
TEST_F(OpTest, IntegerFormsModAndPower) {
    for (const Binary& c : integerForms) {
        Var l(c.left), r(c.right);
        Outcome o = oper(c.row, l, r);
        SCOPED_TRACE(std::string(opL[c.row].name) + " " + (c.left.text ? c.left.text : "NULL") +
                     " " + (c.right.text ? c.right.text : "NULL"));
        EXPECT_EQ(o.type, c.type);
        EXPECT_TRUE(valueIs(o, c.value));
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.cls, c.cls);
    }
}

// MONEY becomes DECIMAL under unary minus, while the other number types keep theirs. The exception
// state is not checked here.
TEST_F(OpTest, UnaryMinusKeepsNumberTypesAndMakesDecimalsDecimal) {
    // A one-operand case: the value and the type and text it must turn into.
    struct Case {
        Operand v;
        int type;
        const char* value;
    } cases[] = {
        {Sm("32767"), TY_SMALLINT, "-32767"}, {In("-2147483647"), TY_INTEGER, "2147483647"},
        {Sf("1.5"), TY_SMALLFLOAT, "-1.5"},   {Fl("-2.25"), TY_FLOAT, "2.25"},
        {Dec("1.50"), TY_DECIMAL, "-1.5"},    {Mon("2"), TY_DECIMAL, "-2"},
        {In(nullptr), TY_SMALLINT, nullptr},
    };
    for (const Case& c : cases) {
        Var v(c.v);
        // `oper` is variadic, so a single Var pushes one operand before the row runs.
        Outcome o = oper(OPR_Op1UMi, v);
        SCOPED_TRACE(c.v.text ? c.v.text : "NULL");
        EXPECT_EQ(o.type, c.type);
        EXPECT_TRUE(valueIs(o, c.value));
    }
}

// The stops: runtime errors at the current line, exit status 255.
TEST_F(OpTest, OperandsThatCannotBeCombinedStopTheProgram) {
    // Operands that must end the program, and a substring of the message it prints before it
    // exits.
    struct Stop {
        int row;
        Operand left, right;
        const char* message;
    } stops[] = {
        {PL, Dt(YEAR_TO_DAY, "2024-03-08"), In("1"), "cannot be combined"},
        {MI, Vc(10, "2024-03-08"), Dt(YEAR_TO_DAY, "2024-03-01"), "cannot be combined"},
        {MU, Rec(), In("1"), "cannot be combined"},
        {PL, In("1"), {TY_ObjectP, 8, 0, ""}, "cannot be combined"},
    };
    // Each EXPECT_EXIT runs the operator in a child process, so the exit with status 255 does not
    // end the test binary. The streamed name labels which row failed.
    for (const Stop& s : stops) {
        Var l(s.left), r(s.right);
        EXPECT_EXIT(oper(s.row, l, r), ExitedWithCode(255), HasSubstr(s.message))
            << opL[s.row].name;
    }
    // CHAR counts as a decimal in the binary rows above, but unary minus on it stops the program,
    // and with its own message.
    Var text(Ch(3, "5"));
    EXPECT_EXIT(oper(OPR_Op1UMi, text), ExitedWithCode(255),
                HasSubstr("cannot be used in this operation"));
}

}  // namespace

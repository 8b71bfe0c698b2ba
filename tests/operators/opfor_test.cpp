// FOR loops up to the ends of the SMALLINT and INTEGER ranges, loops with
// a STEP, increments in place, and a FOR loop in a running program.
#include <gmock/gmock.h>

#include "operators/opfor.h"
#include "operators/optext.h"
#include "tests/lib/harness.h"
#include "tests/operators/opkit.h"
#include "values/decimal.h"

namespace {

struct Loop {
    Operand var;  // its type; the start comes from `start`
    int32_t start, limit;
    const char* step;   // null: the step-1 operator
    int iterations;     // bodies run
    const char* final;  // the variable afterwards
    int status;         // the exception the last step raised
};

const Loop loops[] = {
    {In("0"), 1, 3, nullptr, 3, "4", 0},
    {In("0"), 5, 1, nullptr, 0, "5", 0},
    // Up to the last value of the type: the loop ends instead of wrapping.
    {In("0"), 2147483645, 2147483647, nullptr, 3, "2147483647", 0},
    {Sm("0"), 32765, 32767, nullptr, 3, "32767", 0},
    // A limit the variable cannot reach: the range error ends the loop.
    {Sm("0"), 32766, 40000, nullptr, 2, "32767", DEC_ERR_SHORT},
    {In("0"), 10, 1, "-3", 4, "-2", 0},
    {Sm("0"), 32750, 32767, "10", 2, "32760", 0},
    {In("0"), -2147483640, -2147483647, "-5", 2, "-2147483645", 0},
    {Sm("0"), 0, 40000, "20000", 2, "20000", DEC_ERR_SHORT},
    {In("0"), 2147483600, 2147483647, "40", 2, "2147483640", 0},
    {Sm("0"), 1, 0, "-1", 2, "-1", 0},
};

TEST_F(OpTest, ForLoopsEndAtTheirLimits) {
    for (const Loop& c : loops) {
        SCOPED_TRACE(std::to_string(c.start) + " TO " + std::to_string(c.limit) + " STEP " +
                     (c.step ? c.step : "1"));
        Var var(c.var), start(In(std::to_string(c.start).c_str())),
            limit(In(std::to_string(c.limit).c_str())), step(In(c.step ? c.step : "1"));
        clearException();
        op_pushV(var.f());
        op_pushV(start.f());
        op_pushV(step.f());
        op_pushV(limit.f());
        ASSERT_EQ(rts_forInit(4), 0);
        int bodies = 0;
        while (!rtsCarry && bodies < 100) {
            bodies++;
            op_pushV(var.f());
            if (c.step)
                op_pushV(step.f());
            op_pushV(limit.f());
            (c.step ? rts_OpForStep : rts_OpFor)();
        }
        EXPECT_EQ(stDepth(), 0);
        EXPECT_EQ(bodies, c.iterations);
        EXPECT_EQ(std::string(var.f()->tmpChar(0)), c.final);
        EXPECT_EQ((run & 1) ? status : 0, c.status);
    }
}

// A body that sets the variable to NULL ends the loop.
TEST_F(OpTest, ForLoopWithANullVariableEnds) {
    for (auto oper : {rts_OpFor, rts_OpForStep}) {
        Var var(In(nullptr)), limit(In("10")), step(In("1"));
        op_pushV(var.f());
        if (oper == rts_OpForStep)
            op_pushV(step.f());
        op_pushV(limit.f());
        rtsCarry = 0;
        oper();
        EXPECT_EQ(rtsCarry, 1);
        EXPECT_TRUE(var.f()->isNull());
    }
}

TEST_F(OpTest, IncrementsInPlace) {
    struct Case {
        Operand var;
        const char* amount;  // null: rts_incr1
        const char* after;
        int status;
    } cases[] = {
        {Sm("5"), nullptr, "6", 0},
        {In("5"), "-7", "-2", 0},
        {Sm("32767"), nullptr, "32767", DEC_ERR_SHORT},
        {Sm("-32767"), "-1", "-32767", DEC_ERR_SHORT},
        {In("2147483647"), "1", "2147483647", DEC_ERR_LONG},
        {In("-2147483647"), nullptr, "-2147483646", 0},
        {In(nullptr), "3", nullptr, 0},
    };
    for (const Case& c : cases) {
        Var var(c.var), amount(In(c.amount ? c.amount : "1"));
        clearException();
        op_pushV(var.f());
        if (c.amount) {
            op_pushV(amount.f());
            EXPECT_EQ(rts_incr2(2), 0);
        } else {
            EXPECT_EQ(rts_incr1(1), 0);
        }
        EXPECT_EQ(stDepth(), 0);
        if (c.after)
            EXPECT_EQ(std::string(var.f()->tmpChar(0)), c.after);
        else
            EXPECT_TRUE(var.f()->isNull());
        EXPECT_EQ((run & 1) ? status : 0, c.status) << c.after;
    }
}

TEST_F(OpTest, PopDiscardsOneValue) {
    Var a(In("1")), b(Ch(3, "x"));
    op_pushV(a.f());
    op_pushV(b.f());
    EXPECT_EQ(rts_OpPop(1), 0);
    EXPECT_EQ(stDepth(), 1);
    EXPECT_EQ(stack->cur, a.f());
    stDecr();
}

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// The loop statement as the compiler lays it out: the start, the test
// before the first body, the step operator and the jump back on no carry.
class ForProgram : public PcodeTest {};

TEST_F(ForProgram, LoopUpToTheLargestIntegerRunsItsBodiesAndEnds) {
    testing::internal::CaptureStderr();
    runHere(R"(
module m
  function P_main 0 0
    local i INTEGER
    local n INTEGER
    pushLoc i
    pushCon int 2147483645
    pushInt 1
    pushCon int 2147483647
    call0 rts_forInit
    *jpc done
  body:
    pushLoc n
    call0 rts_incr1
    pushLoc i
    pushCon int 2147483647
    oper rts_OpFor
    *jnc body
  done:
    pushLoc n
    call0 t_out
    pushLoc i
    call0 t_out
    ret
  end
end
)");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "3\n2147483647\n");
}

TEST_F(ForProgram, SmallintLoopBeyondItsRangeStopsWithTheRangeError) {
    const char* listing = R"(
module m
  function P_main 0 0
    local s SMALLINT
    line 7
    pushLoc s
    pushInt 32766
    pushInt 1
    pushCon int 40000
    call0 rts_forInit
    *jpc done
  body:
    line 8
    pushLoc s
    pushCon int 40000
    oper rts_OpFor
    *jnc body
  done:
    ret
  end
end
)";
    EXPECT_EXIT(runAndExit(listing), ExitedWithCode(255), HasSubstr("line number 8"));
}

}  // namespace

namespace {

// Counts and types the compiler never produces end in the internal-error
// hook with the source name "r_op".
TEST_F(OpTest, ImpossibleCallsAreInternalErrors) {
    Var dec(Dec("1")), ten(In("10")), text(Ch(3, "ab")), list(In("1"));
    EXPECT_EXIT(rts_forInit(3), ExitedWithCode(255), HasSubstr("INTERNAL ERROR:r_op("));
    EXPECT_EXIT(rts_OpPop(2), ExitedWithCode(255), HasSubstr("INTERNAL ERROR:r_op("));
    EXPECT_EXIT(upshift(0), ExitedWithCode(255), HasSubstr("INTERNAL ERROR:r_op("));
    EXPECT_EXIT((op_pushV(dec.f()), rts_incr1(1)), ExitedWithCode(255),
                HasSubstr("INTERNAL ERROR:r_op("));
    EXPECT_EXIT((op_pushV(text.f()), op_pushV(ten.f()), rts_OpFor()), ExitedWithCode(255),
                HasSubstr("INTERNAL ERROR:r_op("));
    EXPECT_EXIT((op_pushV(ten.f()), op_pushV(list.f()), op_genList(1), rts_doCat(2)),
                ExitedWithCode(255), HasSubstr("INTERNAL ERROR:r_op("));
}

}  // namespace

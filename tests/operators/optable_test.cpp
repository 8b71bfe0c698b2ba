// The operator table: its rows and their fixed order (part of the p-code format).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "operators/optable.h"
#include "runtime/stack.h"
#include "tests/operators/opkit.h"

namespace {

TEST(OpTableTest, RowsStandInTheirFixedOrder) {
    const char* names[OPER_COUNT] = {
        "rts_Op1Clipp",  "rts_Op1Column",    "rts_Op1IsNotNull", "rts_Op1IsNull",
        "rts_Op1Not",    "rts_Op1Spaces",    "rts_Op1UMi",       "rts_Op2And",
        "rts_Op2Di",     "rts_Op2Eq",        "rts_Op2Ge",        "rts_Op2Gt",
        "rts_Op2IntDi",  "rts_Op2IntMi",     "rts_Op2IntMu",     "rts_Op2IntPl",
        "rts_Op2Le",     "rts_Op2Lt",        "rts_Op2Mi",        "rts_Op2Mo",
        "rts_Op2Mo",     "rts_Op2Mu",        "rts_Op2Ne",        "rts_Op2Or",
        "rts_Op2Pl",     "rts_Op2Po",        "rts_Op2Test",      "rts_Op2Using",
        "rts_OpFor",     "rts_OpForStep",    "rts_OpSubStr1",    "rts_OpSubStr1Left",
        "rts_OpSubStr2", "rts_OpSubStr2Left"};
    for (int i = 0; i < OPER_COUNT; i++) {
        EXPECT_STREQ(opL[i].name, names[i]) << i;
        ASSERT_NE(opL[i].function, nullptr) << i;
        if (i > 0) {
            EXPECT_LE(strcmp(names[i - 1], names[i]), 0);  // ascending byte order
        }
    }
    EXPECT_EQ(opL[OPR_Op2Mo].function, opL[OPR_Op2Mo2].function);
    EXPECT_EQ(opL[OPER_COUNT].name, nullptr);
    EXPECT_EQ(opL[OPER_COUNT].function, nullptr);
}

// The listing prints each row's operand count, and the interpreter trusts
// it for nothing else; check it against what each operator really takes:
// with its count of operands on the stack it leaves exactly one result,
// but for the FOR steps, which answer in the carry flag.
TEST_F(OpTest, EachOperatorTakesItsOperandCount) {
    for (int i = 0; i < OPER_COUNT; i++) {
        clearException();
        std::vector<std::unique_ptr<Var>> held;
        // Operands every operator accepts: small numbers, and the text
        // "1" where a USING picture or a substring target is expected.
        for (int k = 0; k < opL[i].nOperands; k++) {
            bool text = (i == OPR_Op2Using && k == 1) || (i >= OPR_OpSubStr1 && k == 0);
            held.push_back(std::make_unique<Var>(text ? Ch(4, "1") : Sm("1")));
            op_pushV(held.back()->f());
        }
        int before = stDepth();
        opL[i].function();
        int results = i == OPR_OpFor || i == OPR_OpForStep ? 0 : 1;
        EXPECT_EQ(stDepth(), before - opL[i].nOperands + results) << opL[i].name;
        stDecr(stDepth());
    }
}

}  // namespace

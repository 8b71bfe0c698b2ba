// The operator table: its rows and their fixed order (part of the p-code format).
#include <gtest/gtest.h>

#include <cstring>

#include "operators/optable.h"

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
        EXPECT_EQ(opL[i].nOperands, i <= OPR_Op1UMi                              ? 1
                                    : (i == OPR_OpForStep || i >= OPR_OpSubStr2) ? 3
                                                                                 : 2)
            << i;
        if (i > 0) {
            EXPECT_LE(strcmp(names[i - 1], names[i]), 0);  // ascending byte order
        }
    }
    EXPECT_EQ(opL[OPR_Op2Mo].function, opL[OPR_Op2Mo2].function);
    EXPECT_EQ(opL[OPER_COUNT].name, nullptr);
    EXPECT_EQ(opL[OPER_COUNT].function, nullptr);
}

}  // namespace

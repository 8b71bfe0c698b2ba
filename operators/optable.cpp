#include "operators/optable.h"

#include <iterator>

#include "operators/oparith.h"
#include "operators/opfor.h"
#include "operators/oplogic.h"
#include "operators/optext.h"

int rtsCarry = 0;

const OpRow opL[] = {
    {"rts_Op1Clipp", rts_Op1Clipp, 1, 0},
    {"rts_Op1Column", rts_Op1Column, 1, 0},
    {"rts_Op1IsNotNull", rts_Op1IsNotNull, 1, 0},
    {"rts_Op1IsNull", rts_Op1IsNull, 1, 0},
    {"rts_Op1Not", rts_Op1Not, 1, 0},
    {"rts_Op1Spaces", rts_Op1Spaces, 1, 0},
    {"rts_Op1UMi", rts_Op1UMi, 1, 0},
    {"rts_Op2And", rts_Op2And, 2, 0},
    {"rts_Op2Di", rts_Op2Di, 2, 0},
    {"rts_Op2Eq", rts_Op2Eq, 2, 0},
    {"rts_Op2Ge", rts_Op2Ge, 2, 0},
    {"rts_Op2Gt", rts_Op2Gt, 2, 0},
    {"rts_Op2IntDi", rts_Op2IntDi, 2, 0},
    {"rts_Op2IntMi", rts_Op2IntMi, 2, 0},
    {"rts_Op2IntMu", rts_Op2IntMu, 2, 0},
    {"rts_Op2IntPl", rts_Op2IntPl, 2, 0},
    {"rts_Op2Le", rts_Op2Le, 2, 0},
    {"rts_Op2Lt", rts_Op2Lt, 2, 0},
    {"rts_Op2Mi", rts_Op2Mi, 2, 0},
    {"rts_Op2Mo", rts_Op2Mo, 2, 0},
    {"rts_Op2Mo", rts_Op2Mo, 2, 0},
    {"rts_Op2Mu", rts_Op2Mu, 2, 0},
    {"rts_Op2Ne", rts_Op2Ne, 2, 0},
    {"rts_Op2Or", rts_Op2Or, 2, 0},
    {"rts_Op2Pl", rts_Op2Pl, 2, 0},
    {"rts_Op2Po", rts_Op2Po, 2, 0},
    {"rts_Op2Test", rts_Op2Test, 2, 0},
    {"rts_Op2Using", rts_Op2Using, 2, 0},
    {"rts_OpFor", rts_OpFor, 2, 0},
    {"rts_OpForStep", rts_OpForStep, 3, 0},
    {"rts_OpSubStr1", rts_OpSubStr1, 2, 0},
    {"rts_OpSubStr1Left", rts_OpSubStr1Left, 2, 0},
    {"rts_OpSubStr2", rts_OpSubStr2, 3, 0},
    {"rts_OpSubStr2Left", rts_OpSubStr2Left, 3, 0},
    {nullptr, nullptr, 0, 0},
};
static_assert(std::size(opL) == OPER_COUNT + 1, "34 rows and the end row");

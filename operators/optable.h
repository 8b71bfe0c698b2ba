// The operator table: the p-code reaches every 4GL operator by its row
// number in this table (the operand of the oper instruction), so the rows
// and their order are part of the p-code format.
#pragma once

// An operator works on the value stack: it pops its operands (the right
// one on top) and pushes one result.
typedef void (*OperFn)();

struct OpRow {
    const char* name;
    OperFn function;
    int nOperands;  // for the instruction listing
    int reserved;   // 0
};

constexpr int OPER_COUNT = 34;

// Row numbers as the p-code stores them.
enum OperRow {
    OPR_Op1Clipp,
    OPR_Op1Column,
    OPR_Op1IsNotNull,
    OPR_Op1IsNull,
    OPR_Op1Not,
    OPR_Op1Spaces,
    OPR_Op1UMi,
    OPR_Op2And,
    OPR_Op2Di,
    OPR_Op2Eq,
    OPR_Op2Ge,
    OPR_Op2Gt,
    OPR_Op2IntDi,
    OPR_Op2IntMi,
    OPR_Op2IntMu,
    OPR_Op2IntPl,
    OPR_Op2Le,
    OPR_Op2Lt,
    OPR_Op2Mi,
    OPR_Op2Mo,
    OPR_Op2Mo2,
    OPR_Op2Mu,
    OPR_Op2Ne,
    OPR_Op2Or,
    OPR_Op2Pl,
    OPR_Op2Po,
    OPR_Op2Test,
    OPR_Op2Using,
    OPR_OpFor,
    OPR_OpForStep,
    OPR_OpSubStr1,
    OPR_OpSubStr1Left,
    OPR_OpSubStr2,
    OPR_OpSubStr2Left,
};
static_assert(OPR_OpSubStr2Left + 1 == OPER_COUNT);

// The 34 rows, then a row whose name and function are null.
extern const OpRow opL[OPER_COUNT + 1];

// Set by the FOR-loop operators when the loop must end; tested by the
// interpreter's *jnc and *jpc.
extern int rtsCarry;

// Pops the top value: 1 when its truth value is 1, else 0 (NULL is false).
int rts_OpBool();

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

// The operators in row order: row (OPR_<row>), name, function, operand
// count (for the instruction listing), and the interpreter's inline fast
// path for common operand types ("call": none). Row 20 repeats MOD.
#define TOV_OPERATORS(X)                                              \
    X(Op1Clipp, "rts_Op1Clipp", rts_Op1Clipp, 1, call)                \
    X(Op1Column, "rts_Op1Column", rts_Op1Column, 1, call)             \
    X(Op1IsNotNull, "rts_Op1IsNotNull", rts_Op1IsNotNull, 1, call)    \
    X(Op1IsNull, "rts_Op1IsNull", rts_Op1IsNull, 1, call)             \
    X(Op1Not, "rts_Op1Not", rts_Op1Not, 1, call)                      \
    X(Op1Spaces, "rts_Op1Spaces", rts_Op1Spaces, 1, call)             \
    X(Op1UMi, "rts_Op1UMi", rts_Op1UMi, 1, call)                      \
    X(Op2And, "rts_Op2And", rts_Op2And, 2, call)                      \
    X(Op2Di, "rts_Op2Di", rts_Op2Di, 2, call)                         \
    X(Op2Eq, "rts_Op2Eq", rts_Op2Eq, 2, Eq)                           \
    X(Op2Ge, "rts_Op2Ge", rts_Op2Ge, 2, Ge)                           \
    X(Op2Gt, "rts_Op2Gt", rts_Op2Gt, 2, Gt)                           \
    X(Op2IntDi, "rts_Op2IntDi", rts_Op2IntDi, 2, call)                \
    X(Op2IntMi, "rts_Op2IntMi", rts_Op2IntMi, 2, Mi)                  \
    X(Op2IntMu, "rts_Op2IntMu", rts_Op2IntMu, 2, Mu)                  \
    X(Op2IntPl, "rts_Op2IntPl", rts_Op2IntPl, 2, Pl)                  \
    X(Op2Le, "rts_Op2Le", rts_Op2Le, 2, Le)                           \
    X(Op2Lt, "rts_Op2Lt", rts_Op2Lt, 2, Lt)                           \
    X(Op2Mi, "rts_Op2Mi", rts_Op2Mi, 2, Mi)                           \
    X(Op2Mo, "rts_Op2Mo", rts_Op2Mo, 2, Mo)                           \
    X(Op2Mo2, "rts_Op2Mo", rts_Op2Mo, 2, Mo)                          \
    X(Op2Mu, "rts_Op2Mu", rts_Op2Mu, 2, Mu)                           \
    X(Op2Ne, "rts_Op2Ne", rts_Op2Ne, 2, Ne)                           \
    X(Op2Or, "rts_Op2Or", rts_Op2Or, 2, call)                         \
    X(Op2Pl, "rts_Op2Pl", rts_Op2Pl, 2, Pl)                           \
    X(Op2Po, "rts_Op2Po", rts_Op2Po, 2, call)                         \
    X(Op2Test, "rts_Op2Test", rts_Op2Test, 2, call)                   \
    X(Op2Using, "rts_Op2Using", rts_Op2Using, 2, call)                \
    X(OpFor, "rts_OpFor", rts_OpFor, 2, For)                          \
    X(OpForStep, "rts_OpForStep", rts_OpForStep, 3, call)             \
    X(OpSubStr1, "rts_OpSubStr1", rts_OpSubStr1, 2, call)             \
    X(OpSubStr1Left, "rts_OpSubStr1Left", rts_OpSubStr1Left, 2, call) \
    X(OpSubStr2, "rts_OpSubStr2", rts_OpSubStr2, 3, call)             \
    X(OpSubStr2Left, "rts_OpSubStr2Left", rts_OpSubStr2Left, 3, call)

// Row numbers as the p-code stores them.
enum OperRow {
#define X(row, name, function, nOperands, fast) OPR_##row,
    TOV_OPERATORS(X)
#undef X
        OPER_COUNT
};
// The rows are part of the p-code format.
static_assert(OPER_COUNT == 34 && OPR_Op2Eq == 9 && OPR_Op2IntMi == 13 && OPR_Op2Lt == 17 &&
              OPR_Op2Mo2 == 20 && OPR_Op2Ne == 22 && OPR_Op2Pl == 24 && OPR_OpFor == 28);

// The 34 rows, then a row whose name and function are null.
extern const OpRow opL[OPER_COUNT + 1];

// Set by the FOR-loop operators when the loop must end; tested by the
// interpreter's *jnc and *jpc.
extern int rtsCarry;

// Pops the top value: 1 when its truth value is 1, else 0 (NULL is false).
int rts_OpBool();

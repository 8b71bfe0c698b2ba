// The operators that the interpreter computes in line, and the comparisons
// it hands straight to a conditional jump, against the operator table on
// the same operands: integers at the ends of their ranges, NULL, a mix of
// SMALLINT and INTEGER, and a DECIMAL that leaves the in-line paths.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "operators/optable.h"
#include "pcode/load.h"
#include "pcode/module.h"
#include "tests/lib/harness.h"
#include "tests/operators/opkit.h"

namespace {

struct Value {
    Operand operand;
    const char* listingType;
};

const Value grid[] = {
    {Sm("-1"), "SMALLINT"},   {Sm("32767"), "SMALLINT"},     {Sm(nullptr), "SMALLINT"},
    {In("0"), "INTEGER"},     {In("7"), "INTEGER"},          {In("-7"), "INTEGER"},
    {In("46341"), "INTEGER"}, {In("2147483647"), "INTEGER"}, {In("-2147483647"), "INTEGER"},
    {In(nullptr), "INTEGER"}, {Dec("2.5"), "DECIMAL(16,2)"},
};
constexpr int GRID = int(sizeof grid / sizeof grid[0]);

const int inLineRows[] = {
    OPR_Op2Pl,  OPR_Op2Mi, OPR_Op2Mu, OPR_Op2IntPl, OPR_Op2IntMi, OPR_Op2IntMu, OPR_Op2Mo,
    OPR_Op2Mo2, OPR_Op2Eq, OPR_Op2Ne, OPR_Op2Lt,    OPR_Op2Le,    OPR_Op2Gt,    OPR_Op2Ge,
};

// Instructions that give local `name` the value v.
std::string setLocal(const char* name, const Value& v) {
    std::string s = std::string("    pushLoc ") + name + "\n";
    const Operand& o = v.operand;
    if (!o.text)
        s += "    pushNull\n";
    else if (o.type == TY_SMALLINT)
        s += std::string("    pushInt ") + o.text + "\n";
    else if (o.type == TY_INTEGER)
        s += std::string("    pushCon int ") + o.text + "\n";
    else
        s += std::string("    pushCon dec ") + o.text + "\n";
    return s + "    assF\n";
}

// One function per operand pair, returning four values: the operator's
// result, then 1 or 0 for whether a short *jpz, a short *jnz and a long
// *jpz after the same operation jumped. Errors are continued, leaving the
// status.
std::string program(int row) {
    std::string text = "module m\n";
    for (int i = 0; i < GRID; i++) {
        for (int j = 0; j < GRID; j++) {
            std::string id = std::to_string(i * GRID + j);
            text += "  function c" + id + " 0 4\n";
            text += std::string("    local a ") + grid[i].listingType + "\n";
            text += std::string("    local b ") + grid[j].listingType + "\n";
            text += "    whenever ANYERROR CONTINUE\n";
            text += setLocal("a", grid[i]) + setLocal("b", grid[j]);
            std::string operation =
                "    pushLoc a\n    pushLoc b\n    oper " + std::to_string(row) + "\n";
            text += operation;
            const char* jumps[] = {"jpz.8", "jnz.8", "jpz.16"};
            for (int k = 0; k < 3; k++) {
                std::string taken = "t" + std::to_string(k), done = "d" + std::to_string(k);
                text += operation + "    " + jumps[k] + " " + taken + "\n    pushInt 0\n    goto " +
                        done + "\n  " + taken + ":\n    pushInt 1\n  " + done + ":\n";
            }
            text += "    retAll 4\n  end\n";
        }
    }
    return text + "end\n";
}

struct Result {
    int type;
    bool null;
    std::string text;
    int status;
};

Result read(Field* f) {
    Result r{f->type->type, f->isNull() != 0, "", status};
    if (!r.null)
        r.text = f->tmpChar(1);
    return r;
}

class InLineOperators : public PcodeTest {
protected:
    static void clear() {
        run = 0;
        exeptionClass = 0;
        status = 0;
    }

    // The operator of the table on the two values, as an operator call
    // from the table would run it.
    static Result byTable(int row, const Value& left, const Value& right, int& truth) {
        Var l(left.operand), r(right.operand);
        clear();
        op_pushV(l.f());
        op_pushV(r.f());
        opL[row].function();
        Result res = read(stPop());
        clear();
        op_pushV(l.f());
        op_pushV(r.f());
        opL[row].function();
        truth = rts_OpBool();
        clear();
        return res;
    }
};

TEST_F(InLineOperators, GiveWhatTheOperatorTableGives) {
    for (int row : inLineRows) {
        SCOPED_TRACE(opL[row].name);
        std::string path = put("op" + std::to_string(row) + ".pzm", program(row));
        Load::loadProgram(path.c_str());
        ASSERT_EQ(linkAll(), 0);
        for (int i = 0; i < GRID; i++) {
            for (int j = 0; j < GRID; j++) {
                SCOPED_TRACE(std::string(grid[i].operand.text ? grid[i].operand.text : "NULL") +
                             " " + grid[i].listingType + ", " +
                             (grid[j].operand.text ? grid[j].operand.text : "NULL") + " " +
                             grid[j].listingType);
                int truth;
                Result want = byTable(row, grid[i], grid[j], truth);
                FunctionI* fn = FunctionI::fLookup(("c" + std::to_string(i * GRID + j)).c_str());
                ASSERT_NE(fn, nullptr);
                ASSERT_EQ(fInterprete(fn, 0), 4);
                ASSERT_EQ(stDepth(), 4);
                int longJpz = stPop()->the_long();
                int shortJnz = stPop()->the_long();
                int shortJpz = stPop()->the_long();
                Result got = read(stPop());
                EXPECT_EQ(got.type, want.type);
                EXPECT_EQ(got.null, want.null);
                EXPECT_EQ(got.text, want.text);
                EXPECT_EQ(got.status, want.status);
                EXPECT_EQ(shortJpz, !truth);
                EXPECT_EQ(shortJnz, truth);
                EXPECT_EQ(longJpz, !truth);
                clear();
            }
        }
        pcodeFreshState();
    }
}

// Values the interpreter holds in line are where builtins, called
// functions and WHENEVER handlers expect them, and what those leave is
// where the following in-line instructions expect it.
TEST_F(InLineOperators, StackStaysInStepAcrossCallsAndHandlers) {
    testing::internal::CaptureStderr();
    runHere(R"(
module m
  function handler 0 0
    pushInt 100
    pushInt 20
    oper rts_Op2Pl
    call0 t_out
    ret
  end
  function twice 1 1
    arg n INTEGER
    popArg n
    pushLoc n
    pushLoc n
    oper rts_Op2Pl
    retAll 1
  end
  function keep 0 0
    local r INTEGER
    pushLoc r
    pushInt 6
    call1 twice
    assF
    ret
  end
  function P_main 0 0
    local x INTEGER
    whenever ERROR CALL handler
    pushLoc x
    pushInt 5
    assF
    pushLoc x
    pushInt 3
    call1 t_depth
    oper rts_Op2Pl
    pushInt 4
    call1 twice
    oper rts_Op2Mu
    pushInt 4
    pushInt 0
    pushInt 1215
    oper rts_Op2Mi
    call0 t_raise
    oper rts_Op2Pl
    call0 t_out
    call0 keep
    call1 t_depth
    call0 t_out
    pushInt 7
    pushInt 7
    oper rts_Op2Lt
    pushInt 1
    oper rts_Op2Eq
    jpz.8 done
    pushCon "not reached"
    call0 t_out
  done:
    call1 t_depth
    call0 t_out
    ret
  end
end
)");
    // (3 + 2) * (4 + 4) = 40 below the raise; the handler runs between the
    // raise and the addition, which then adds 5 + 40; `keep` returns with
    // nothing left behind, as does the comparison with its jump.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "120\n45\n0\n0\n");
}

// A debugger stop between two instructions sees the values the program
// pushed in line, and may use the stack itself.
std::vector<int> depthsAtStops;

TEST_F(InLineOperators, DebuggerStopsSeeTheStackBuiltInLine) {
    depthsAtStops.clear();
    fdbOps.isStmt = [](const uint8_t*) { return 1; };
    fdbOps.pcDebug = [] {
        depthsAtStops.push_back(stDepth());
        op_pushVal_long(-1);
        stDecr();
    };
    setSingleStep(1);
    testing::internal::CaptureStderr();
    runHere(R"(
module m
  function P_main 0 0
    local x INTEGER
    pushInt 9
    pushLoc x
    pushInt 1
    pushInt 2
    oper rts_Op2Pl
    assF
    pushInt 3
    pushInt 4
    oper rts_Op2Lt
    jnz.8 yes
    pushCon "not reached"
    call0 t_out
  yes:
    call0 t_out
    ret
  end
end
)");
    setSingleStep(0);
    fdbOps.isStmt = nullptr;
    fdbOps.pcDebug = nullptr;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "9\n");
    // At the start, after the assignment, after the jump, after each call.
    EXPECT_THAT(depthsAtStops, testing::ElementsAre(0, 1, 1, 0));
}

}  // namespace

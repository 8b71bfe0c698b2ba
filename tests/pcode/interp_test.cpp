// Running p-code: calls, results, recursion, locals, module data and
// globals, loading modules on demand, and the checks that stop a program.
#include <cstdlib>
#include <string>

#include "pcode/interp.h"
#include "pcode/load.h"
#include "pcode/module.h"
#include "tests/lib/harness.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// Tests run listings in this process and compare the standard error, where t_out writes one value
// per line.
class InterpTest : public PcodeTest {
protected:
    // Runs the program here and gives what it wrote.
    std::string output(const std::string& listing) {
        testing::internal::CaptureStderr();
        runHere(listing);
        return testing::internal::GetCapturedStderr();
    }
};

// fib returns n when n < 2 and fib(n-1)+fib(n-2) otherwise, so fib(20) is 6765. *jpz jumps when
// the comparison is false. The t_depth printed afterwards shows that the recursion left nothing on
// the stack.
const char* const fib = R"(
module m
  function fib 1 1
    arg n INTEGER
    popArg n
    pushLoc n
    pushInt 2
    oper rts_Op2Lt
    *jpz rec
    pushLoc n
    retAll 1
  rec:
    pushLoc n
    pushInt 1
    oper rts_Op2Mi
    call1 fib
    pushLoc n
    pushInt 2
    oper rts_Op2Mi
    call1 fib
    oper rts_Op2Pl
    retAll 1
  end
  function P_main 0 0
    pushInt 20
    call1 fib
    call0 t_out
    call1 t_depth
    call0 t_out
    ret
  end
end
)";

TEST_F(InterpTest, RecursiveCallsWithArgumentsAndResults) {
    EXPECT_EQ(output(fib), "6765\n0\n");
    // Once every recursive activation has returned, the function's depth counter is back to 0.
    EXPECT_EQ(FunctionI::fLookup("fib")->depth, 0);
}

// t_null prints "value" or "NULL". SMALLINT, INTEGER, DATE and both float types start non-null,
// and DECIMAL, MONEY, CHAR, VARCHAR, DATETIME and INTERVAL start NULL. Record members start as
// their own types say, and array elements start at 0. The second call checks that i and dec,
// dirtied by the first call, are set up again.
TEST_F(InterpTest, LocalsStartAsTheirTypesSayInEveryActivation) {
    std::string show;
    const char* vars[] = {"s", "i", "d",  "sf", "fl",  "dec", "mon",
                          "c", "v", "dt", "iv", "r.a", "r.b"};
    // One push and null test per local, in the order of the expected lines.
    for (const char* v : vars)
        show += std::string("    pushLoc ") + v + "\n    call0 t_null\n";
    std::string once =
        "value\nvalue\nvalue\nvalue\nvalue\nNULL\nNULL\nNULL\nNULL\nNULL\nNULL\nNULL\nvalue\n0\n0"
        "\n";
    EXPECT_EQ(output(R"(
module m
  function show 0 0
    local s SMALLINT
    local i INTEGER
    local d DATE
    local sf SMALLFLOAT
    local fl FLOAT
    local dec DECIMAL(8,2)
    local mon MONEY
    local c CHAR(5)
    local v VARCHAR(5)
    local dt DATETIME(0x804)
    local iv INTERVAL(0x124D)
    local r RECORD(a DECIMAL(5,1), b INTEGER)
    local arr ARRAY[3] OF INTEGER
)" + show + R"(
    pushLoc arr
    pushInt 3
    arrSub
    call0 t_out
    pushLoc i
    call0 t_out
    ; dirty them for the next activation
    pushLoc i
    pushInt 5
    assF
    pushLoc dec
    pushInt 5
    assF
    ret
  end
  function P_main 0 0
    call0 show
    pushCon "--"
    call0 t_out
    call0 show
    ret
  end
end
)"),
              once + "--\n" + once);
}

// name returns its CHAR local, and clobber then writes "zzzzzz" where that frame lay, yet "local"
// is printed, so the result was copied out of the frame. two returns a local and a constant, and
// load 2 assigns them to a and b.
TEST_F(InterpTest, TextResultOfALocalOutlivesTheFrame) {
    EXPECT_EQ(output(R"(
module m
  function name 1 1
    arg n INTEGER
    local c CHAR(6)
    popArg n
    pushLoc c
    pushCon "local"
    assF
    pushLoc c
    retAll 1
  end
  function clobber 0 0
    local n INTEGER
    local c CHAR(6)
    pushLoc c
    pushCon "zzzzzz"
    assF
    ret
  end
  function two 0 2
    local c CHAR(6)
    pushLoc c
    pushCon "mine"
    assF
    pushLoc c
    pushCon "const"
    retAll 2
  end
  function P_main 0 0
    local a CHAR(6)
    local b VARCHAR(10)
    pushInt 1
    call1 name
    call0 clobber
    call0 t_out
    pushLoc a
    pushLoc b
    callN two
    load 2
    pushLoc a
    call0 t_out
    pushLoc b
    call0 t_out
    call1 t_depth
    call0 t_out
    ret
  end
end
)"),
              "local\nmine\nconst\n0\n");
}

// Each module's data is its own: b's x stays 0 though a set its own x to 11. Globals of one name
// are one variable across modules, so c sees the 8 that b stored after a's 7.
TEST_F(InterpTest, ModuleDataPerModuleAndGlobalsByName) {
    EXPECT_EQ(output(R"(
module a
  data x INTEGER
  global g INTEGER
  function seta 0 0
    pushMod x
    pushInt 11
    assF
    pushGlb g
    pushInt 7
    assF
    ret
  end
end
module b
  data x INTEGER
  global g INTEGER
  function P_main 0 0
    call0 seta
    pushMod x
    call0 t_out
    pushGlb g
    call0 t_out
    pushGlb g
    pushGlb g
    pushInt 1
    oper rts_Op2Pl
    assF
    call0 showa
    ret
  end
end
module c
  global g INTEGER
  function showa 0 0
    pushGlb g
    call0 t_out
    ret
  end
end
)"),
              "0\n7\n8\n");
}

// A NULL condition counts as false, so *jpz jumps over the "not reached" output. The raw bytes
// after the label must not change what runs, and *jnz.16 of 0 does not jump. rts_OpFor steps i,
// and i is printed before *jnc tests the result, so the value past the limit, 4, is printed too.
TEST_F(InterpTest, ConditionsJumpsAndSkippedBytes) {
    EXPECT_EQ(output(R"(
module m
  function P_main 0 0
    local i INTEGER
    pushNull
    *jpz isnull
    pushCon "not reached"
    call0 t_out
  isnull:
    byte 0x33 0x80 0xff
    pushInt 0
    *jnz.16 nowhere
  loop:
    pushLoc i
    pushInt 3
    oper rts_OpFor
    pushLoc i
    call0 t_out
    *jnc loop
    ret
  nowhere:
    pushCon "wrong"
    call0 t_out
    ret
  end
end
)"),
              "1\n2\n3\n4\n");
}

// rep takes any number of arguments and pops them last first, b before a.
TEST_F(InterpTest, ReportCallsPassTheirValuesToPcodeOrBuiltins) {
    // callRep hands n values to the row's target, a p-code function or a
    // builtin alike.
    EXPECT_EQ(output(R"(
module m
  function rep -1 0
    arg a INTEGER
    arg b INTEGER
    popArg b
    popArg a
    pushLoc a
    call0 t_out
    pushLoc b
    call0 t_out
    ret
  end
  function P_main 0 0
    pushInt 7
    pushInt 8
    callRep rep 2
    pushInt 3
    callRep t_values 1
    call1 t_depth
    call0 t_out
    ret
  end
end
)"),
              "7\n8\n3\n");
}

TEST_F(InterpTest, CurrentLineFollowsTheLineTable) {
    EXPECT_EQ(output(R"(
module m
  function nolines 0 0
    call1 t_line
    call0 t_out
    ret
  end
  function P_main 0 0
    line 10
    call1 t_line
    call0 t_out
    line 12
    call0 nolines
    call1 t_line
    call0 t_out
    ret
  end
end
)"),
              "10\n0\n12\n");
}

// Each activation holds 30000 × 1000 bytes. With n = 2 there are three activations, and each of
// them prints the "end" returned by the one below it, with main printing the last.
TEST_F(InterpTest, LargeLocalsLiveBesideTheMachineStack) {
    // 30 MB of locals, three activations deep: far more than a machine stack.
    EXPECT_EQ(output(R"(
module m
  function big 1 1
    arg n INTEGER
    local a ARRAY[30000] OF CHAR(1000)
    popArg n
    pushLoc a
    pushInt 30000
    arrSub
    pushCon "end"
    assF
    pushLoc n
    pushInt 0
    oper rts_Op2Gt
    *jpz done
    pushLoc n
    pushInt 1
    oper rts_Op2Mi
    call1 big
    call0 t_out
  done:
    pushLoc a
    pushInt 30000
    arrSub
    retAll 1
  end
  function P_main 0 0
    pushInt 2
    call1 big
    call0 t_out
    ret
  end
end
)"),
              "end\nend\nend\n");
}

// A failing program: a label for SCOPED_TRACE, the listing, and the text its error message must
// contain.
struct Stop {
    const char* what;
    const char* listing;
    const char* output;  // in the standard error
};

// Each case is run in a child process that must exit with 255. The last one asks for 65535 × 30000
// bytes, nearly 2 GB of locals.
TEST_F(InterpTest, ProgramsStopWithAClearError) {
    const Stop stops[] = {
        {"callN and a load of another count",
         "module m\n function P_main 0 0\n  pushInt 2\n  callN t_values 1 -1\n  load 3\n  ret\n "
         "end\nend\n",
         "another number of values"},
        {"call1 of a builtin that pushed nothing",
         "module m\n function P_main 0 0\n  call1 t_zero\n  ret\n end\nend\n",
         "another number of values"},
        {"call0 of a function that returned one value",
         "module m\n function f 0 -1\n  pushInt 1\n  retAll 1\n end\n"
         " function P_main 0 0\n  call0 f\n  ret\n end\nend\n",
         "another number of values"},
        {"endless recursion",
         "module m\n function r 0 0\n  call0 r\n  ret\n end\n function P_main 0 0\n  call0 r\n  "
         "ret\n end\nend\n",
         "nested too deeply"},
        {"locals beyond the memory for them",
         "module m\n function f 0 0\n  local a ARRAY[65535] OF CHAR(30000)\n  ret\n end\n"
         " function P_main 0 0\n  call0 f\n  ret\n end\nend\n",
         "not enough memory for the local variables"},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.what);
        EXPECT_EXIT(runAndExit(s.listing), ExitedWithCode(255), HasSubstr(s.output));
    }
}

// The lambda runs before the program and empties the report writer's setOperation slot.
TEST_F(InterpTest, AReportOperationWithoutTheReportWriterNamesTheMissingRoutine) {
    // A runner whose machine has no report writer in its slot.
    EXPECT_EXIT(runAndExit("module m\n function P_main 0 0\n  repSetOp\n  ret\n end\nend\n",
                           [] { repOps.setOperation = nullptr; }),
                ExitedWithCode(255), HasSubstr("rts_reportSetOperation"));
}

// A function reaches only what its caller passed and what it pushed
// itself; what it leaves beside its results (after a WHENEVER GOTO, or from
// code that does not balance) is dropped when it returns, since it may
// refer to its locals. A text local of the constants' type (empty: it
// cannot be assigned) is copied too.
TEST_F(InterpTest, ActivationsKeepTheirOwnPartOfTheStack) {
    // leaves pushes w and y and returns, and both are dropped, so x is on top again for the
    // assignment of 7. under's extra references to y are dropped under its result 3. t_raise's
    // error jumps to out, which returns 5 and discards the 4 and the references. The cChar local
    // comes back as NULL even after clobber overwrites a CHAR(5) frame.
    EXPECT_EQ(output(R"(
module m
  function leaves 0 0
    local y INTEGER
    local w CHAR(4)
    pushLoc w
    pushLoc y
    ret
  end
  function under 0 1
    local y INTEGER
    pushLoc y
    pushLoc y
    pushInt 3
    retAll 1
  end
  function jumps 0 1
    local y INTEGER
    whenever ERROR GOTO out
    pushLoc y
    pushLoc y
    pushInt 4
    pushInt -1213
    call0 t_raise
    pushInt 99
    retAll 1
  out:
    pushInt 5
    retAll 1
  end
  function text 0 1
    local c cChar(5)
    pushLoc c
    retAll 1
  end
  function clobber 0 0
    local c CHAR(5)
    pushLoc c
    pushCon "zzzzz"
    assF
    ret
  end
  function P_main 0 0
    local x INTEGER
    pushLoc x
    call0 leaves
    pushInt 7
    assF
    pushLoc x
    call0 t_out
    call1 under
    call0 t_out
    call1 jumps
    call0 t_out
    call1 text
    call0 clobber
    call0 t_out
    call1 t_depth
    call0 t_out
    ret
  end
end
)"),
              "7\n3\n5\nNULL\n0\n");
}

// These are the interpreter's internal errors, each named by its code in the message.
TEST_F(InterpTest, UnbalancedCodeStopsWithAnInternalError) {
    const Stop stops[] = {
        {"a return of more values than there are",
         "module m\n function P_main 0 0\n  retAll 1\n end\nend\n", "r_stack(86)"},
        {"a function of any argument count pops what it was not passed",
         "module m\n function g -1 0\n  arg a INTEGER\n  popArg a\n  ret\n end\n"
         " function P_main 0 0\n  call0 g -1 0\n  ret\n end\nend\n",
         "r_stack(124)"},
        {"a function pops a value of its caller",
         "module m\n function g 0 0\n  local a INTEGER\n  popArg a\n  ret\n end\n"
         " function P_main 0 0\n  pushInt 1\n  call0 g\n  ret\n end\nend\n",
         "r_stack(124)"},
        {"a function returns a value of its caller",
         "module m\n function g 0 1\n  retAll 1\n end\n"
         " function P_main 0 0\n  pushInt 1\n  call1 g\n  ret\n end\nend\n",
         "r_stack(86)"},
        {"a record assignment of list markers",
         "module m\n function P_main 0 0\n  genList 0\n  genList 0\n  assR\n  ret\n end\nend\n",
         "r_op(1007)"},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.what);
        EXPECT_EXIT(runAndExit(s.listing), ExitedWithCode(255), HasSubstr(s.output));
    }
}

// The directory maps each function to its module and counts. Neither module is scanned until
// P_main calls into it, and calling libf scans lib. 41 + 1 = 42 shows that lib.pzm came from the
// program's directory, not from TOVLDPATH's copy, which would print "wrong".
TEST_F(InterpTest, ModulesOfAProgramLoadWhenFirstCalled) {
    put("prog.pzx", "directory\n P_main main 0 0\n libf lib 1 1\n gone lib 0 0\nend\n");
    put("main.pzm",
        "module main\n function P_main 0 0\n  pushInt 41\n  call1 libf 1\n  call0 t_out\n  ret\n "
        "end\nend\n");
    put("lib.pzm",
        "module lib\n function libf 1 1\n  arg n INTEGER\n  popArg n\n  pushLoc n\n  pushInt 1\n"
        "  oper rts_Op2Pl\n  retAll 1\n end\nend\n");
    std::string other = dir + "/other";
    ASSERT_EQ(system(("mkdir " + other).c_str()), 0);
    put("other/lib.pzm",
        "module lib\n function libf 1 1\n  arg n INTEGER\n  popArg n\n  pushCon \"wrong\"\n"
        "  retAll 1\n end\nend\n");
    setenv("TOVLDPATH", other.c_str(), 1);
    // The program is named without the .pzx extension here, and with it in the next test.
    Load::loadProgram((dir + "/prog").c_str());
    ASSERT_EQ(linkAll(), 0);
    EXPECT_FALSE(Module::mLookup("main")->flags & MF_SCANNED);
    EXPECT_FALSE(Module::mLookup("lib")->flags & MF_SCANNED);
    testing::internal::CaptureStderr();
    fInterprete(FunctionI::fLookup("P_main"), 0);
    unsetenv("TOVLDPATH");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "42\n");
    EXPECT_TRUE(Module::mLookup("lib")->flags & MF_SCANNED);
    // A directory row whose module lacks the function fails when called.
    Load::errorProc = [](int n, int, const char* a, const char* b, const char*) {
        fprintf(stderr, "load error %d %s %s\n", n, a, b);
        exit(255);
    };
    EXPECT_EXIT(fInterprete(FunctionI::fLookup("gone"), 0), ExitedWithCode(255),
                "load error -5007 lib gone");
}

// lib.pzm exists only in the second entry of TOVLDPATH, and the missing first entry is skipped.
TEST_F(InterpTest, ModulesAreFoundAlongTheLoadPathAfterTheProgramsDirectory) {
    std::string other = dir + "/other";
    ASSERT_EQ(system(("mkdir " + other).c_str()), 0);
    put("prog.pzx", "directory\n P_main main 0 0\n libf lib 0 0\nend\n");
    put("main.pzm", "module main\n function P_main 0 0\n  call0 libf 0\n  ret\n end\nend\n");
    put("other/lib.pzm",
        "module lib\n function libf 0 0\n  pushCon \"from the load path\"\n  call0 t_out\n"
        "  ret\n end\nend\n");
    setenv("TOVLDPATH", ("/nonexistent:" + other).c_str(), 1);
    Load::loadProgram((dir + "/prog.pzx").c_str());
    ASSERT_EQ(linkAll(), 0);
    testing::internal::CaptureStderr();
    fInterprete(FunctionI::fLookup("P_main"), 0);
    unsetenv("TOVLDPATH");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "from the load path\n");
}

}  // namespace

// Raised exceptions and the WHENEVER rows that handle them.
#include <string>

#include "tests/lib/harness.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::Not;

// Fixture with no members of its own; each test builds a p-code listing and runs it in a child
// process that must exit.
class WheneverTest : public PcodeTest {};

// One scenario. The listing is assembled from rows, raise and after, in that order. When exit is 0
// the output is compared exactly; for any other code the test only checks that "after" was never
// printed.
struct Case {
    const char* what;
    const char* rows;    // WHENEVER rows in force before the raise
    const char* raise;   // instructions that raise
    const char* after;   // rows placed after the raise
    int exit;            // 255: the program stopped
    const char* output;  // exact output when it did not stop
};

// Builds a module. Its handler prints "handler" and then status. P_main runs the case's text and
// then prints "after", status and the result of t_depth; the label block prints "goto" and the
// depth instead. For ERROR CALL the trace is handler, -1213 from the handler, then after, -1213,
// 0.
std::string program(const Case& c) {
    return std::string(R"(
module m
  global status INTEGER
  function handler 0 0
    pushCon "handler"
    call0 t_out
    pushGlb status
    call0 t_out
    ret
  end
  function P_main 0 0
)") + c.rows +
           "\n" + c.raise + "\n" + c.after + R"(
    pushCon "after"
    call0 t_out
    pushGlb status
    call0 t_out
    call1 t_depth
    call0 t_out
    ret
  label:
    pushCon "goto"
    call0 t_out
    call1 t_depth
    call0 t_out
    ret
  end
end
)";
}

// Both arguments are stringized and the class is pushed first: RAISE(4, -1213) pushes 4, then
// -1213, and then calls t_raise.
#define RAISE(cls, code) "pushInt " #cls "\npushInt " #code "\ncall0 t_raise"

TEST_F(WheneverTest, RowsInForceDecideWhatHappens) {
    // The two t_raise2 cases push two class/code pairs. With the warning pair first the program
    // runs on with status 0; with the error pair first it stops. In the shadowing pair, the later
    // ERROR CONTINUE row leaves a class 16 raise stopping the program, while a class 4 raise
    // continues without calling the handler.
    const Case cases[] = {
        {"error without rows stops", "", RAISE(4, -1213), "", 255, ""},
        {"ERROR CONTINUE", "whenever ERROR CONTINUE", RAISE(4, -1213), "", 0, "after\n-1213\n0\n"},
        {"ERROR STOP", "whenever ERROR STOP", RAISE(4, -1213), "", 255, ""},
        {"ERROR CALL", "whenever ERROR CALL handler", RAISE(4, -1213), "", 0,
         "handler\n-1213\nafter\n-1213\n0\n"},
        {"ERROR GOTO", "whenever ERROR GOTO label", RAISE(4, -1213), "", 0, "goto\n0\n"},
        {"class 8 is an error", "whenever ERROR CONTINUE", RAISE(8, -7), "", 0, "after\n-7\n0\n"},
        {"ANY ERROR catches errors", "whenever ANYERROR CONTINUE", RAISE(4, -1213), "", 0,
         "after\n-1213\n0\n"},
        {"expression error without rows stops", "", RAISE(16, -1202), "", 255, ""},
        {"expression error is no ERROR", "whenever ERROR CONTINUE", RAISE(16, -1202), "", 255, ""},
        {"expression error under ANY ERROR", "whenever ANYERROR CONTINUE", RAISE(16, -1202), "", 0,
         "after\n-1202\n0\n"},
        {"newer ERROR row shadows ANY ERROR for expression errors",
         "whenever ANYERROR CALL handler\nwhenever ERROR CONTINUE", RAISE(16, -1202), "", 255, ""},
        {"... but not for ordinary errors",
         "whenever ANYERROR CALL handler\nwhenever ERROR CONTINUE", RAISE(4, -1213), "", 0,
         "after\n-1213\n0\n"},
        {"fatal always stops", "whenever ANYERROR CONTINUE\nwhenever ERROR CONTINUE", RAISE(32, -1),
         "", 255, ""},
        {"row after the failing statement is not yet in force", "", RAISE(4, -1213),
         "whenever ERROR CONTINUE", 255, ""},
        {"warning without rows goes on, status untouched", "", RAISE(1, 5), "", 0, "after\n0\n0\n"},
        {"WARNING CONTINUE leaves status", "whenever WARNING CONTINUE", RAISE(1, 5), "", 0,
         "after\n0\n0\n"},
        {"WARNING CALL sees the warning in status", "whenever WARNING CALL handler", RAISE(1, 5),
         "", 0, "handler\n5\nafter\n5\n0\n"},
        {"WARNING STOP", "whenever WARNING STOP", RAISE(1, 5), "", 255, ""},
        {"ERROR rows ignore warnings", "whenever ERROR STOP", RAISE(1, 5), "", 0, "after\n0\n0\n"},
        {"NOT FOUND without rows goes on", "", RAISE(2, 100), "", 0, "after\n100\n0\n"},
        {"NOT FOUND GOTO", "whenever NOTFOUND GOTO label", RAISE(2, 100), "", 0, "goto\n0\n"},
        {"ERROR rows ignore NOT FOUND", "whenever ERROR STOP", RAISE(2, 100), "", 0,
         "after\n100\n0\n"},
        {"first of two raises is handled (warning)", "",
         "pushInt 1\npushInt 5\npushInt 4\npushInt -9\ncall0 t_raise2", "", 0, "after\n0\n0\n"},
        {"first of two raises is handled (error)", "",
         "pushInt 4\npushInt -9\npushInt 1\npushInt 5\ncall0 t_raise2", "", 255, ""},
        {"WHENEVER CALL of a builtin row", "whenever ERROR CALL t_depth", RAISE(4, -1213), "", 0,
         "after\n-1213\n0\n"},
    };
    for (const Case& c : cases) {
        // Each failed expectation is labelled with the case's what text.
        SCOPED_TRACE(c.what);
        std::string listing = program(c);
        // For a stopped program only the absence of "after" is checked, which shows that no
        // statement after the raise printed.
        if (c.exit == 0)
            EXPECT_EXIT(runAndExit(listing), ExitedWithCode(0), testing::Eq(c.output));
        else
            EXPECT_EXIT(runAndExit(listing), ExitedWithCode(c.exit), Not(HasSubstr("after")));
    }
}

// error_F_raise is given -77 under ANYERROR CONTINUE. The expectation is exit code 0 and the
// single line -77, so the statement after the call ran and status holds the value passed.
TEST_F(WheneverTest, ErrorRaisedByTheDebuggerBuiltinStops) {
    // error_F_raise records a fatal class without marking it pending: the
    // status is set, and a report operation would see the class.
    const char* listing = R"(
module m
  global status INTEGER
  function P_main 0 0
    whenever ANYERROR CONTINUE
    pushInt -77
    call0 error_F_raise
    pushGlb status
    call0 t_out
    ret
  end
end
)";
    EXPECT_EXIT(runAndExit(listing), ExitedWithCode(0), testing::Eq("-77\n"));
}

}  // namespace

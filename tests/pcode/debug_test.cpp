// The debugger interface in-process: a debugger program whose fdb_main
// hands each stop to the test, which looks at the program through the
// builtins and chooses how it goes on.
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "pcode/debug.h"
#include "pcode/exception.h"
#include "pcode/glob.h"
#include "pcode/interp.h"
#include "pcode/load.h"
#include "pcode/module.h"
#include "runtime/arghelp.h"
#include "runtime/ext.h"
#include "tests/lib/harness.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// What happens at one stop.
using Action = std::function<void()>;

// Holds the script and the record of one debugger run. t_fdb runs actions[next] at each stop and
// appends to log, and t_say appends the program's output, so the log shows both in the order they
// happened.
struct Session {
    std::vector<Action> actions;  // one per stop; then "continue"
    // Index of the next action to run.
    size_t next = 0;
    std::vector<std::string> log;  // stops and the program's output
};
// Set in SetUp and cleared in TearDown; the builtins reach the test's session through it, since
// they receive only an argument count.
Session* session = nullptr;

// Builtin calls as the debugger program makes them.
std::string popText() {
    // A NULL value reads as an empty text, so the log cannot tell NULL from an empty text.
    Field* f = stPop();
    return f->isNull() ? "" : f->tmpChar(0);
}
// These helpers push any arguments as a CHAR and then a SMALLINT, and call the builtin with their
// count. Each requires the builtin to report one result and pops that result as text or as a long.
std::string text(BuiltinFn fn) {
    EXPECT_EQ(fn(0), 1);
    return popText();
}
std::string text(BuiltinFn fn, const std::string& a) {
    op_pushVal_char(a.c_str());
    EXPECT_EQ(fn(1), 1);
    return popText();
}
int number(BuiltinFn fn) {
    EXPECT_EQ(fn(0), 1);
    return stPop()->the_long();
}
int number(BuiltinFn fn, const std::string& a) {
    op_pushVal_char(a.c_str());
    EXPECT_EQ(fn(1), 1);
    return stPop()->the_long();
}
int number(BuiltinFn fn, const std::string& a, int b) {
    op_pushVal_char(a.c_str());
    op_pushVal_short(int16_t(b));
    EXPECT_EQ(fn(2), 1);
    return stPop()->the_long();
}
std::string text(BuiltinFn fn, const std::string& a, int b) {
    op_pushVal_char(a.c_str());
    op_pushVal_short(int16_t(b));
    EXPECT_EQ(fn(2), 1);
    return popText();
}

// Where the program stands, as the stop log shows it.
std::string where() {
    // Before the first statement the stop reads "start" and after main returns "end". An error
    // stop shows the status with the place, and any other stop shows function:line.
    switch (fdb_run_status) {
        case FDB_NOT_STARTED:
            return "start";
        case FDB_RETURNED:
            return "end";
        case FDB_ERROR:
            return "error " + std::to_string(fdb_status) + " " + text(fdb_F_function) + ":" +
                   std::to_string(fdb_line);
        default:
            return text(fdb_F_function) + ":" + std::to_string(fdb_line);
    }
}

int t_fdb(int) {
    Session& s = *session;
    s.log.push_back(where());
    // With no action left, the stop goes on as continue.
    Action a = s.next < s.actions.size() ? s.actions[s.next++] : Action();
    if (a)
        a();
    else
        fdb_F_continue(0);
    // Returning 0 reports no result, matching the 0 0 declared for t_fdb.
    return 0;
}

int t_say(int) {
    session->log.push_back("say " + popText());
    return 0;
}

// The numbers in each row match the builtin lines of the listings; the null row ends the table.
const UsrFunction debugTestTable[] = {
    {"t_fdb", t_fdb, 0, 0},
    {"t_say", t_say, 1, 0},
    {nullptr, nullptr, 0, 0},
};

// fdb_main only hands control to t_fdb and returns, so each stop is one call of fdb_main and every
// decision is made by the test's action.
const char* const debuggerListing = R"(
builtin t_fdb 0 0
module dbg
  function fdb_main 0 0
    call0 t_fdb
    ret
  end
end
)";

// add(n): total = total + n; returns total. down(n): recursion to 0.
// quiet: no statements. P_main: i = 1, rec = (7, "xy"), calls = 9,
// say add(i), say add(2), say down(2), say status.
const char* const programListing = R"(
builtin t_say 1 0
module prog
  global total INTEGER
  global status INTEGER
  data calls INTEGER
  type pair = RECORD(a INTEGER, b CHAR(5))
  function add 1 1
    arg n INTEGER
    local r pair
    popArg n
    line 20
    pushLoc r.a
    pushLoc n
    assF
    line 21
    pushGlb total
    pushGlb total
    pushLoc r.a
    oper rts_Op2Pl
    assF
    line 22
    pushGlb total
    retAll 1
  end
  function down 1 1
    arg n INTEGER
    popArg n
    line 30
    pushLoc n
    *jpz bottom
    line 31
    pushLoc n
    pushInt 1
    oper rts_Op2Mi
    call1 down
    retAll 1
  bottom:
    line 32
    pushInt 0
    retAll 1
  end
  function quiet 0 0
    ret
  end
  function P_main 0 0
    local i INTEGER
    local rec pair
    local list ARRAY[3] OF pair
    line 2
    pushLoc i
    pushInt 1
    assF
    pushMod calls
    pushInt 9
    assF
    line 3
    pushLoc rec.a
    pushInt 7
    assF
    pushLoc rec.b
    pushCon "xy"
    assF
    line 4
    pushLoc i
    call1 add
    call0 t_say
    line 5
    pushInt 2
    call1 add
    call0 t_say
    line 6
    pushInt 2
    call1 down
    call0 t_say
    line 7
    pushGlb status
    call0 t_say
    ret
  end
end
)";

class DebugTest : public PcodeTest {
protected:
    Session s;
    std::string programPath;

    // The builtins are registered before any listing that names them is loaded.
    void SetUp() override {
        PcodeTest::SetUp();
        session = &s;
        fdbReset();
        Ext::registerF(debugTestTable);
    }
    void TearDown() override {
        fdbReset();
        session = nullptr;
        PcodeTest::TearDown();
    }

    // Loads and links the program, writes its source beside it, starts the
    // debugger.
    FunctionI* start(const std::string& listing = programListing) {
        programPath = put("prog.pzm", listing);
        // The source walk reads the source file beside prog.pzm. Its lines are just "line N", so a
        // line's text shows its number.
        std::ofstream(dir + "/prog.4gl") << source();
        std::string dbg = put("dbg.pzm", debuggerListing);
        Load::loadProgram(programPath.c_str());
        EXPECT_EQ(linkAll(), 0);
        Load::loadDeep();
        // fdbStart returns 0 when the debugger program loads; fdbPrepare is then given the
        // program's main before runOnce.
        EXPECT_EQ(fdbStart(dbg.c_str()), 0);
        FunctionI* main = FunctionI::fLookup("P_main");
        fdbPrepare(main);
        return main;
    }
    // Source lines "line N" for the lines the program uses.
    static std::string source() {
        std::string src;
        for (int i = 1; i <= 40; i++)
            src += "line " + std::to_string(i) + "\n";
        return src;
    }
    // Runs main once under the debugger and joins the log with ", ". The log is not cleared here,
    // so a second call repeats the first run's entries unless the caller clears it.
    std::string runOnce(FunctionI* main) {
        fdbRunOnce(main);
        std::string all;
        for (const std::string& e : s.log)
            all += (all.empty() ? "" : ", ") + e;
        return all;
    }
};

Action stepInto = [] { fdb_F_step(0); };
Action stepOver = [] { fdb_F_next(0); };
Action goOn = [] { fdb_F_continue(0); };
// Sets a breakpoint in f, where 1 means it was set, then continues.
Action breakIn(const char* f) {
    return [f] {
        EXPECT_EQ(number(fdb_F_break_in, f), 1);
        fdb_F_continue(0);
    };
}

// The log holds the stops and the program's output ("say") in their order.
TEST_F(DebugTest, SteppingIntoAndOverCalls) {
    struct Case {
        const char* what;
        std::vector<Action> actions;
        const char* log;
    };
    // Forty actions outnumber the stops of one run, so every stop steps.
    std::vector<Action> alwaysStep(40, stepInto), alwaysNext(40, stepOver);
    const Case cases[] = {
        {"step goes into every call, recursion included", alwaysStep,
         "start, P_main:2, P_main:3, P_main:4, add:20, add:21, add:22, say 1, P_main:5, add:20, "
         "add:21, add:22, "
         "say 3, P_main:6, down:30, down:31, down:30, down:31, down:30, down:32, say 0, P_main:7, "
         "say 0"},
        {"next stays in P_main", alwaysNext,
         "start, P_main:2, P_main:3, P_main:4, say 1, P_main:5, say 3, P_main:6, say 0, P_main:7, "
         "say 0"},
        {"continue runs to the end", {goOn}, "start, say 1, say 3, say 0, say 0"},
        {"a breakpoint in a function stops at each call",
         {breakIn("add")},
         "start, add:20, say 1, add:20, say 3, say 0, say 0"},
        {"next inside a function goes on in its caller",
         {breakIn("add"), stepOver, stepOver, stepOver, goOn},
         "start, add:20, add:21, add:22, say 1, P_main:5, add:20, say 3, say 0, say 0"},
        {"continue inside a function called while stepping",
         {stepInto, stepInto, stepInto, stepInto, goOn},
         "start, P_main:2, P_main:3, P_main:4, add:20, say 1, say 3, say 0, say 0"},
        {"next in a recursive function stays in its activation",
         {breakIn("down"),
          [] {
              // Only the outer activation stops: the breakpoint goes.
              EXPECT_EQ(number(fdb_F_break_at, "prog", 30), 0);
              fdb_F_next(0);
          },
          stepOver, stepOver},
         "start, say 1, say 3, down:30, down:31, say 0, P_main:7, say 0"},
    };
    // Each case resets debugger and p-code state, registers the builtins again and gets a new
    // session before loading. In the step case down(2) shows down:30 and down:31 twice, then
    // down:30 and down:32, for the calls with 2, 1 and 0. The two add calls print 1 and then 1 + 2
    // = 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fdbReset();
        pcodeFreshState();
        Ext::registerF(debugTestTable);
        s = Session{c.actions, 0, {}};
        FunctionI* main = start();
        EXPECT_EQ(runOnce(main), c.log);
        EXPECT_EQ(fdb_run_status, FDB_RETURNED);
    }
}

// Reads the whole file as bytes, to show that setting breakpoints leaves the program file on disk
// unchanged.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(DebugTest, BreakpointsByLineAndFunction) {
    s.actions = {
        [] {
            EXPECT_EQ(number(fdb_F_break_in, "no_such"), -1);
            EXPECT_EQ(number(fdb_F_break_in, "quiet"), -1);     // no statements
            EXPECT_EQ(number(fdb_F_break_in, "fdb_main"), -1);  // the debugger's own
            EXPECT_EQ(number(fdb_F_break_at, "no_such", 4), -1);
            EXPECT_EQ(number(fdb_F_break_at, "dbg", 1), -1);
            EXPECT_EQ(number(fdb_F_break_at, "prog", 99), -1);
            // Line 4 of P_main is a call statement. A second
            // breakpoint at one line removes it.
            EXPECT_EQ(number(fdb_F_break_at, "prog", 4), 1);
            EXPECT_EQ(number(fdb_F_break_at, "prog", 21), 1);
            EXPECT_EQ(number(fdb_F_break_at, "prog", 6), 1);
            EXPECT_EQ(number(fdb_F_break_at, "prog", 6), 0);
            EXPECT_EQ(number(fdb_F_break_in, "down"), 1);
            EXPECT_EQ(number(fdb_F_break_in, "down"), 1);  // still one
            std::string all;
            for (int more = number(fdb_F_break_first); more; more = number(fdb_F_break_next))
                all += text(fdb_F_break_src) + ":" + std::to_string(number(fdb_F_break_line)) +
                       " " + text(fdb_F_break_function) + "; ";
            EXPECT_EQ(all, "prog:30 down; prog:21 add; prog:4 P_main; ");
            // Past the end of the walk the line is 0 and the function is empty.
            EXPECT_EQ(number(fdb_F_break_line), 0);
            EXPECT_EQ(text(fdb_F_break_function), "");
            // The source walk marks the lines that have one.
            EXPECT_EQ(text(fdb_F_src_first, "prog", 3), "line 3");
            EXPECT_EQ(text(fdb_F_src_isbreak), "");
            EXPECT_EQ(text(fdb_F_src_next), "line 4");
            EXPECT_EQ(text(fdb_F_src_isbreak), "B");
            EXPECT_EQ(text(fdb_F_src_first, "prog", 40), "line 40");
            // Past the last source line the walk gives empty texts, and keeps doing so.
            EXPECT_EQ(text(fdb_F_src_next), "");
            EXPECT_EQ(text(fdb_F_src_next), "");
            EXPECT_EQ(text(fdb_F_src_first, "dbg", 1), "");  // no source
            EXPECT_EQ(text(fdb_F_src_first, "nothing", 3), "");
            fdb_F_continue(0);
        },
        goOn,
        [] {
            // Removed while stopped at it: this stop goes on with
            // the instruction it replaced; the next call does not
            // stop.
            EXPECT_EQ(number(fdb_F_break_at, "prog", 21), 0);
            fdb_F_continue(0);
        }};
    FunctionI* main = start();
    std::string onDisk = fileBytes(programPath);
    // At the call statement the debugger runs first, then the call; each
    // activation of a recursive function stops.
    EXPECT_EQ(runOnce(main),
              "start, P_main:4, add:21, say 1, say 3, down:30, down:30, down:30, say 0, say 0");
    EXPECT_EQ(fileBytes(programPath), onDisk);
}

TEST_F(DebugTest, BreakpointsAndSteppingStopOncePerStatement) {
    s.actions = {stepInto, stepInto,
                 [] {
                     // Stopped at line 3 by a step: a breakpoint set there
                     // now does not stop at once again.
                     EXPECT_EQ(number(fdb_F_break_at, "prog", 3), 1);
                     EXPECT_EQ(number(fdb_F_break_at, "prog", 4), 1);
                     fdb_F_step(0);
                 },
                 // Line 4 is reached by the step and has a breakpoint: one
                 // stop.
                 goOn};
    FunctionI* main = start();
    EXPECT_EQ(runOnce(main), "start, P_main:2, P_main:3, P_main:4, say 1, say 3, say 0, say 0");
    // The next round stops at both breakpoints.
    s.log.clear();
    s.actions.clear();
    EXPECT_EQ(runOnce(main), "end, P_main:3, P_main:4, say 4, say 6, say 0, say 0");
}

TEST_F(DebugTest, ValuesByDottedName) {
    // The stops are, in order: before the start, add:20 from the breakpoint, add:21 after next,
    // and P_main:5 from the breakpoint set while in add.
    s.actions = {[] {
                     // Before the start.
                     EXPECT_EQ(text(fdb_F_function), "P_main");
                     EXPECT_EQ(text(fdb_F_file), "prog");
                     EXPECT_EQ(fdb_line, 2);
                     EXPECT_EQ(number(fdb_F_break_in, "add"), 1);
                     fdb_F_continue(0);
                 },
                 [] {
                     // In add(1), called from P_main.
                     EXPECT_EQ(text(fdb_F_function), "add");
                     EXPECT_EQ(text(fdb_F_data_value, "n"), "1");
                     EXPECT_EQ(text(fdb_F_data_value, "total"), "0");
                     EXPECT_EQ(text(fdb_F_data_value, "status"), "0");
                     EXPECT_EQ(text(fdb_F_data_value, "r"), "");  // a record has no text
                     EXPECT_EQ(text(fdb_F_data_value, "nothing"), "<no data>");
                     EXPECT_EQ(text(fdb_F_data_value, "r.nothing"), "<no data>");
                     EXPECT_EQ(text(fdb_F_data_value, "n.x"), "<no data>");
                     EXPECT_EQ(text(fdb_F_data_value, "rec"), "<no data>");  // P_main's
                     EXPECT_EQ(number(fdb_F_break_at, "prog", 20), 0);
                     EXPECT_EQ(number(fdb_F_break_at, "prog", 5), 1);
                     fdb_F_next(0);
                 },
                 [] {
                     EXPECT_EQ(text(fdb_F_data_value, "r.a"), "1");
                     testing::internal::CaptureStderr();
                     op_pushVal_char("r.a");
                     fdb_F_data_debug(1);
                     op_pushVal_char("r.zz");
                     fdb_F_data_debug(1);
                     // data_debug writes the value with its type for a known name and a lookup
                     // error for an unknown one.
                     EXPECT_EQ(testing::internal::GetCapturedStderr(),
                               "(t: INTEGER v:'1' i:)\r\nError: lookup\n\r");
                     fdb_F_continue(0);
                 },
                 [] {
                     // At line 5 of P_main: a member of a local record.
                     EXPECT_EQ(text(fdb_F_function), "P_main");
                     EXPECT_EQ(text(fdb_F_data_value, "rec.a"), "7");
                     EXPECT_EQ(text(fdb_F_data_value, "rec.b"), "xy");
                     EXPECT_EQ(text(fdb_F_data_value, "list"), "");
                     EXPECT_EQ(text(fdb_F_data_value, "list.a"), "0");  // the first element's
                     EXPECT_EQ(text(fdb_F_data_value, "total"), "1");
                     // The debugger's own globals can be looked up by name as well.
                     EXPECT_EQ(text(fdb_F_data_value, "fdb_run_status"), "1");
                     // What the debugger does to status stays its own.
                     status = -99;
                     fdb_F_continue(0);
                 }};
    FunctionI* main = start();
    EXPECT_EQ(runOnce(main), "start, add:20, add:21, say 1, P_main:5, say 3, say 0, say 0");
}

TEST_F(DebugTest, SymbolWalk) {
    // R goes to the roots, C to the first member of the current entry and P back to its parent.
    // symb_isroot gives an entry's member count, and walk returns to the parent with P after each
    // descent.
    s.actions = {[] {
        std::string shown;
        // The walk of one table: each member's name, type, size, value and
        // member count, descending into members that have members.
        std::function<void(std::string, int)> walk = [&](std::string name, int depth) {
            for (; !name.empty(); name = text(fdb_F_symb_next)) {
                int members = number(fdb_F_symb_isroot);
                shown += std::string(size_t(depth) * 2, ' ') + text(fdb_F_symb_name) + " " +
                         text(fdb_F_symb_type) + " " + std::to_string(number(fdb_F_symb_size)) +
                         " '" + text(fdb_F_symb_value) + "' " + std::to_string(members) + "\n";
                if (members) {
                    walk(text(fdb_F_symb_first, "C"), depth + 1);
                    text(fdb_F_symb_first, "P");
                }
            }
        };
        // The roots are f, m and g, whose members are the functions, the module data and the
        // globals.
        EXPECT_EQ(text(fdb_F_symb_first, "R"), "f");
        text(fdb_F_symb_first, "C");
        walk("P_main", 0);
        EXPECT_EQ(text(fdb_F_symb_first, "P"), "f");
        EXPECT_EQ(text(fdb_F_symb_next), "m");
        walk(text(fdb_F_symb_first, "C"), 0);
        text(fdb_F_symb_first, "P");
        EXPECT_EQ(text(fdb_F_symb_next), "g");
        walk(text(fdb_F_symb_first, "C"), 0);
        // P_main's 52 bytes are i's 4, rec's 12 and list's 36, which is three records of 12.
        EXPECT_EQ(shown,
                  // Values of locals only for the interrupted activation.
                  "f.P_main RECORD 52 '' 3\n"
                  "  f.P_main.i INTEGER 4 '1' 0\n"
                  "  f.P_main.rec RECORD 12 '' 2\n"
                  "    f.P_main.rec.a INTEGER 4 '7' 0\n"
                  "    f.P_main.rec.b CHAR(5) 6 'xy' 0\n"
                  "  f.P_main.list ARRAY[3] OF RECORD 36 '' 2\n"
                  "    f.P_main.list.a INTEGER 4 '0' 0\n"
                  "    f.P_main.list.b CHAR(5) 6 '' 0\n"
                  "f.quiet RECORD 0 '' 0\n"
                  "f.down RECORD 4 '' 1\n"
                  "  f.down.n INTEGER 4 '' 0\n"
                  "f.add RECORD 16 '' 2\n"
                  "  f.add.n INTEGER 4 '' 0\n"
                  "  f.add.r RECORD 12 '' 2\n"
                  "    f.add.r.a INTEGER 4 '' 0\n"
                  "    f.add.r.b CHAR(5) 6 '' 0\n"
                  "m.prog RECORD 4 '' 1\n"
                  "  m.prog.calls INTEGER 4 '9' 0\n"
                  "g.total INTEGER 4 '0' 0\n"
                  "g.quit_flag INTEGER 4 '0' 0\n"
                  "g.int_flag INTEGER 4 '0' 0\n"
                  "g.status INTEGER 4 '0' 0\n");
        // Seeking: members counted from 1; out of range there is none.
        text(fdb_F_symb_first, "R");
        // There are three roots, so 0, 4 and -1 select nothing and every query gives an empty
        // answer, while 3 selects g.
        for (int n : {0, 4, -1}) {
            op_pushVal_short(int16_t(n));
            fdb_F_symb_seek(1);
            EXPECT_EQ(text(fdb_F_symb_name), "");
            EXPECT_EQ(text(fdb_F_symb_type), "");
            EXPECT_EQ(number(fdb_F_symb_size), 0);
            EXPECT_EQ(number(fdb_F_symb_isroot), 0);
            EXPECT_EQ(text(fdb_F_symb_next), "");
        }
        op_pushVal_short(3);
        fdb_F_symb_seek(1);
        EXPECT_EQ(text(fdb_F_symb_name), "g");
        fdb_F_continue(0);
    }};
    // Three steps come before the walk, so it runs at P_main:4, after i, rec and calls have their
    // values.
    s.actions.insert(s.actions.begin(), stepInto);
    s.actions.insert(s.actions.begin(), stepInto);
    s.actions.insert(s.actions.begin(), stepInto);
    FunctionI* main = start();
    runOnce(main);
}

TEST_F(DebugTest, FunctionAndModuleWalks) {
    start();
    std::string all;
    for (std::string f = text(fdb_F_function_first); !f.empty(); f = text(fdb_F_function_next))
        all += f + " " + text(fdb_F_function_module) + ":" +
               std::to_string(number(fdb_F_function_line)) + "; ";
    EXPECT_EQ(all, "P_main prog:2; quiet prog:0; down prog:30; add prog:20; ");
    EXPECT_EQ(text(fdb_F_function_next), "");
    EXPECT_EQ(text(fdb_F_function_module), "");
    EXPECT_EQ(number(fdb_F_function_line), 0);
    EXPECT_EQ(text(fdb_F_module_first), "prog");
    EXPECT_EQ(text(fdb_F_module_next), "");
    EXPECT_EQ(text(fdb_F_module_next), "");
    // The debugger's own function fdb_main and module dbg are not found, nor is an empty name.
    const std::pair<const char*, int> functions[] = {
        {"add", 1}, {"fdb_main", 0}, {"nothing", 0}, {"", 0}};
    for (const auto& [name, exists] : functions)
        EXPECT_EQ(number(fdb_F_function_exist, name), exists) << name;
    const std::pair<const char*, int> modules[] = {{"prog", 1}, {"dbg", 0}, {"", 0}};
    for (const auto& [name, exists] : modules)
        EXPECT_EQ(number(fdb_F_module_exist, name), exists) << name;
}

TEST_F(DebugTest, WalkingWhereThereIsNothingIsAnInternalError) {
    // Before the run the walk can go down from f to P_main and then to i. P at a root and C at an
    // entry without members end the process with an internal error.
    start();
    EXPECT_EQ(text(fdb_F_symb_first, "R"), "f");
    EXPECT_EXIT(text(fdb_F_symb_first, "P"), ExitedWithCode(255), "INTERNAL ERROR:p_fdb");
    EXPECT_EQ(text(fdb_F_symb_first, "C"), "P_main");
    EXPECT_EQ(text(fdb_F_symb_first, "C"), "i");
    EXPECT_EXIT(text(fdb_F_symb_first, "C"), ExitedWithCode(255), "INTERNAL ERROR:p_fdb");
    // A wrong argument count.
    EXPECT_EXIT(fdb_F_step(1), ExitedWithCode(255), "INTERNAL ERROR:p_fdb");
}

TEST_F(DebugTest, ErrorStopsShowTheDebuggerThenExit) {
    const char* failing = R"(
builtin t_say 1 0
module prog
  function P_main 0 0
    line 2
    pushInt 4
    pushInt -1234
    call0 t_raise
    line 3
    ret
  end
end
)";
    s.actions = {goOn, [] {
                     fprintf(stderr, "shown: %s %s\n", session->log.back().c_str(),
                             text(fdb_F_file).c_str());
                     fdb_F_continue(0);
                 }};
    FunctionI* main = start(failing);
    EXPECT_EXIT(runOnce(main), ExitedWithCode(255), "^shown: error -1234 P_main:2 prog\n$");

    // An error in the debugger program itself is an ordinary error stop.
    s.actions = {[] { exeptionRaise(4, -1234); }};
    // The action raises inside fdb_main, and the error names the debugger's source dbg.4gl.
    EXPECT_EXIT(runOnce(main), ExitedWithCode(255), "dbg\\.4gl");
}

TEST_F(DebugTest, DebuggerProgramThatCannotStart) {
    std::string program = put("prog.pzm", programListing);
    Load::loadProgram(program.c_str());
    ASSERT_EQ(linkAll(), 0);
    testing::internal::CaptureStderr();
    // A debugger that calls an unknown function fails to start with -1339 and names the function
    // on stderr.
    EXPECT_EQ(
        fdbStart(put("bad.pzm",
                     "module dbg\n function fdb_main 0 0\n  call0 missing 0\n  ret\n end\nend\n")
                     .c_str()),
        -1339);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("missing"));

    fdbReset();
    pcodeFreshState();
    Ext::registerF(debugTestTable);
    Load::loadProgram(put("prog.pzm", programListing).c_str());
    ASSERT_EQ(linkAll(), 0);
    // A debugger without fdb_main throws LoadFailure with -1338 and the text fdb_main, instead of
    // returning a code.
    try {
        fdbStart(put("none.pzm", "module dbg\n function other 0 0\n  ret\n end\nend\n").c_str());
        ADD_FAILURE() << "started without fdb_main";
    } catch (const LoadFailure& f) {
        EXPECT_EQ(f.number, -1338);
        EXPECT_EQ(f.texts, "fdb_main");
    }
}

}  // namespace

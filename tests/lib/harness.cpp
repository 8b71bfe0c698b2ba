/*
 * Backs the PcodeTest fixture with a table of test builtins and a reset of the whole p-code
 * machine. pcodeFreshState runs before and after each test. put assembles listings with the
 * builtin declarations of testTable in front, and load and loadFails catch loader errors as
 * LoadFailure through throwingLoadError. runHere loads, links and interprets P_main in this
 * process, while runAndExit does the same in a process that it then ends, reporting each failing
 * stage by its own exit status.
 */
#include "tests/lib/harness.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "foundation/msg.h"
#include "pcode/exception.h"
#include "pcode/glob.h"
#include "pcode/interp.h"
#include "pcode/load.h"
#include "pcode/module.h"
#include "runtime/arghelp.h"
#include "runtime/ext.h"
#include "runtime/stack.h"
#include "tools/asm/assembler.h"
#include "tools/tovrun/rtsfunc.h"
#include "tools/tovrun/seams.h"
#include "values/field.h"

namespace {

int t_out(int) {
    Field* f = stPop();
    std::string text = f->isNull() ? "NULL" : f->tmpChar(0);
    fprintf(stderr, "%s\n", text.c_str());
    return 0;
}

// The last argument is on top of the stack, so code is popped before cls.
int t_raise(int) {
    int32_t cls, code;
    op_popArg_long(code);
    op_popArg_long(cls);
    exeptionRaise(cls, code);
    return 0;
}

int t_raise2(int) {
    int32_t c1, k1, c2, k2;
    op_popArg_long(k2);
    op_popArg_long(c2);
    op_popArg_long(k1);
    op_popArg_long(c1);
    exeptionRaise(c1, k1);
    exeptionRaise(c2, k2);
    return 0;
}

// Returns n, the number of values it pushed, since the table gives -1 for its results.
int t_values(int) {
    int32_t n;
    op_popArg_long(n);
    for (int i = 1; i <= n; i++)
        op_pushVal_long(i);
    return n;
}

int t_depth(int) {
    int n = stDepth();
    op_pushVal_long(n);
    return 1;
}

int t_zero(int) { return 0; }

int t_null(int) {
    fprintf(stderr, "%s\n", stPop()->isNull() ? "NULL" : "value");
    return 0;
}

int t_line(int) {
    op_pushVal_long(currLine());
    return 1;
}

// The row with a null name ends the table, and builtinLines stops there.
const UsrFunction testTable[] = {
    {"t_out", t_out, 1, 0},        {"t_raise", t_raise, 2, 0}, {"t_raise2", t_raise2, 4, 0},
    {"t_values", t_values, 1, -1}, {"t_depth", t_depth, 0, 1}, {"t_zero", t_zero, 0, 1},
    {"t_line", t_line, 0, 1},      {"t_null", t_null, 1, 0},   {nullptr, nullptr, 0, 0},
};

// The assembler's "builtin NAME NARGS NRETS" line of every row.
std::string builtinLines(const UsrFunction* table) {
    std::string lines;
    // For example, the row {"t_raise", t_raise, 2, 0} gives "builtin t_raise 2 0".
    for (const UsrFunction* u = table; u->name; u++)
        lines += "builtin " + std::string(u->name) + " " + std::to_string(u->nArgs) + " " +
                 std::to_string(u->nRets) + "\n";
    return lines;
}

// Joins the texts that are not null with "|", so "a", null, "c" gives "a|c". It throws so that
// load and loadFails can catch the error instead of the process ending.
void throwingLoadError(int n, int, const char* a, const char* b, const char* c) {
    std::string t;
    for (const char* x : {a, b, c})
        if (x)
            t += (t.empty() ? "" : "|") + std::string(x);
    throw LoadFailure{n, t};
}

}  // namespace

const std::string testBuiltins = builtinLines(testTable);

void pcodeFreshState() {
    Load::reset();
    Ext::reset();
    Glob::globInit();
    Ext::registerF(rtsFunctions);
    Ext::registerF(testTable);
    // The seams as the runner fills them, but the error stops kept as they
    // were: the tests expect the foundation's and the values' own (an
    // internal error or a conversion stop ends with its own text), or
    // their own traps.
    InternalErrorProc internalStop = msgInternalError.proc;
    // rtsInstallSeams replaces both stops, so they are saved before the call and put back after
    // it.
    void (*conversionStop)(int) = fieldOps.runError;
    rtsInstallSeams();
    msgInternalError = internalStop;
    fieldOps.runError = conversionStop;
    Stack::init();
    fInterpReset();
    // The catalog is opened once per process, on the first call.
    static bool msgOpen = msgInit(TOV_STAGE_DIR "/msg/tovrts.cmg") == 0;
    (void)msgOpen;
}

void PcodeTest::SetUp() {
    char tmpl[] = "/tmp/pcodetestXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    pcodeFreshState();
    // Loader errors throw LoadFailure for the rest of the test.
    Load::errorProc = throwingLoadError;
}

void PcodeTest::TearDown() {
    pcodeFreshState();
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0)
        ADD_FAILURE() << "cannot remove " << dir;
}

std::string PcodeTest::put(const std::string& name, const std::string& listing) {
    std::string path = dir + "/" + name;
    std::string err = assembleToFile(testBuiltins + listing, name, path);
    EXPECT_EQ(err, "");
    return path;
}

std::string PcodeTest::putBytes(const std::string& name, const std::string& bytes) {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

void PcodeTest::load(const std::string& path) {
    try {
        Load::loadPCode(path.c_str());
    } catch (const LoadFailure& f) {
        FAIL() << "load error " << f.number << " " << f.texts;
    }
}

LoadFailure PcodeTest::loadFails(const std::string& path) {
    try {
        Load::loadPCode(path.c_str());
    } catch (const LoadFailure& f) {
        return f;
    }
    ADD_FAILURE() << path << " loaded";
    // Reached only when the file loaded; the result then carries number 0 and no text.
    return {0, ""};
}

int PcodeTest::linkAll() {
    for (Module* m = Module::first; m; m = m->next)
        if (int r = m->mLink(0))
            return r;
    return 0;
}

void PcodeTest::runHere(const std::string& listing) {
    std::string path = put("prog.pzm", listing);
    Load::loadProgram(path.c_str());
    ASSERT_EQ(linkAll(), 0);
    FunctionI* main = FunctionI::fLookup("P_main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(fInterprete(main, 0), 0);
}

// Assembles without put, whose EXPECT would not end the process. Failures of assembly, load, link
// and lookup exit with 100, 101, 102 and 103, so a death test can tell them apart.
void PcodeTest::runAndExit(const std::string& listing, void (*prepare)()) {
    std::string path = dir + "/prog.pzm";
    std::string err = assembleToFile(testBuiltins + listing, "prog", path);
    if (!err.empty()) {
        fprintf(stderr, "%s\n", err.c_str());
        _exit(100);
    }
    Load::errorProc = nullptr;
    pcodeFreshState();
    if (prepare)
        prepare();
    // The handler flushes standard error itself because _exit does not flush stdio buffers.
    Load::errorProc = [](int n, int e, const char* a, const char* b, const char* c) {
        fprintf(stderr, "load error %d %d %s %s %s\n", n, e, a ? a : "", b ? b : "", c ? c : "");
        fflush(stderr);
        _exit(101);
    };
    Load::loadProgram(path.c_str());
    if (linkAll())
        _exit(102);
    FunctionI* main = FunctionI::fLookup("P_main");
    if (!main)
        _exit(103);
    fInterprete(main, 0);
    fflush(stderr);
    exit(0);
}

// The p-code machine on the programs of bench/vm (an INTEGER FOR loop with
// an addition, recursive fib(27), a loop over a function returning a
// CHAR(100), a mix of INTEGER, DECIMAL, substring, concatenation and
// comparison operators); bench/run-vm.py compares them with Lua and Python.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>

#include "pcode/glob.h"
#include "pcode/interp.h"
#include "pcode/load.h"
#include "pcode/module.h"
#include "runtime/ext.h"
#include "runtime/stack.h"
#include "tools/asm/assembler.h"
#include "tools/tovrun/rtsfunc.h"

namespace {

FunctionI* loadListing(const std::string& name) {
    std::ifstream in(std::string(TOV_BENCH_DIR) + "/" + name + ".lst");
    std::stringstream text;
    text << in.rdbuf();
    std::string path = "/tmp/bench_pcode_" + std::to_string(getpid()) + "_" + name + ".pzm";
    std::string err = assembleToFile(text.str(), name, path);
    if (!err.empty())
        return nullptr;
    Load::reset();
    Ext::reset();
    Glob::globInit();
    Ext::registerF(rtsFunctions);
    Stack::init();
    Load::loadProgram(path.c_str());
    unlink(path.c_str());
    for (Module* m = Module::first; m; m = m->next)
        if (m->mLink(0))
            return nullptr;
    return FunctionI::fLookup("P_main");
}

void runProgram(benchmark::State& state, const char* name) {
    FunctionI* main = loadListing(name);
    if (!main) {
        state.SkipWithError("cannot assemble or link the program");
        return;
    }
    for (auto _ : state)
        fInterprete(main, 0);
}

BENCHMARK_CAPTURE(runProgram, loop, "loop")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runProgram, fib, "fib")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runProgram, char100, "char100")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runProgram, exprmix, "exprmix")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

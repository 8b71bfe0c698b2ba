// Hot paths of the foundation: interning names, pool allocation, resource
// lookups, resource tables of 10k, 100k and 1M keys, and message lookups.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/hash.h"
#include "foundation/msg.h"
#include "foundation/obj.h"
#include "foundation/res.h"
#include "foundation/symbol.h"

static void BM_InternRepeated(benchmark::State& state) {
    std::vector<std::string> names;
    for (int i = 0; i < 1000; i++)
        names.push_back("column_name_" + std::to_string(i));
    for (const std::string& n : names)
        CSymbol::uniqueStr(n.c_str());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CSymbol::uniqueStr(names[i].c_str()));
        i = (i + 1) % names.size();
    }
}
BENCHMARK(BM_InternRepeated);

static void BM_InternDistinct(benchmark::State& state) {
    int n = 0;
    char name[32];
    for (auto _ : state) {
        snprintf(name, sizeof name, "distinct_%d", n++);
        benchmark::DoNotOptimize(CSymbol::uniqueStr(name));
    }
}
BENCHMARK(BM_InternDistinct);

static void BM_PoolAllocFree(benchmark::State& state) {
    for (auto _ : state) {
        void* p = myAlloc(64);
        benchmark::DoNotOptimize(p);
        myFree(p, 64);
    }
}
BENCHMARK(BM_PoolAllocFree);

static void BM_ResourceLookup(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 300; i++)
        text += "gui.key" + std::to_string(i) + " = \"value\"\n";
    Res::resLoadText(text.data(), text.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(Res::resGetNum("tovrun.tovdebug"));
}
BENCHMARK(BM_ResourceLookup);

// A table filled as resource files fill it (keys such as "k1", "k2" ...,
// which crowd together under the PJW hash), then each key looked up: the
// time per key must stay flat from 10k to 1M keys.
static void BM_ResourceTable(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    std::vector<std::string> keys;
    keys.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        keys.push_back("k" + std::to_string(i));
    for (auto _ : state) {
        CHashBase table;
        for (const std::string& k : keys)
            table.set(k.c_str(), const_cast<char*>(k.c_str()));
        for (const std::string& k : keys)
            benchmark::DoNotOptimize(table.get(k.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ResourceTable)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

static void BM_MessageFormat(benchmark::State& state) {
    char out[256];
    MsgArg args[3] = {1234, "customer", 2};
    for (auto _ : state)
        benchmark::DoNotOptimize(msgFormat(out, sizeof out, "Row %d of table %s (%d).\n", args, 3));
}
BENCHMARK(BM_MessageFormat);

BENCHMARK_MAIN();

// MATCHES on 100-character texts, ordinary and pathological patterns.
#include <benchmark/benchmark.h>

#include <string>

#include "values/matches.h"

static void runPattern(benchmark::State& state, const std::string& pattern,
                       const std::string& text) {
    for (auto _ : state)
        benchmark::DoNotOptimize(strmatch(pattern.c_str(), text.c_str(), '\\'));
    // Items processed equal iterations, so the rate is reported as matches per second.
    state.SetItemsProcessed(state.iterations());
}

// The text holds no 'b', so every pattern that ends in 'b' must fail on it.
static const std::string kText100(100, 'a');

static void BM_MatchesPrefix(benchmark::State& state) { runPattern(state, "aaa*", kText100); }
static void BM_MatchesClasses(benchmark::State& state) {
    runPattern(state, "[a-c]*[^x]?a*", kText100);
}
// Each of these fails only after trying every split: exponential for a
// naive backtracking matcher.
static void BM_MatchesManyStars(benchmark::State& state) {
    // Each star may absorb any number of the hundred characters before the final 'b' is tried.
    runPattern(state, "*a*a*a*a*a*a*a*a*a*a*b", kText100);
}
static void BM_MatchesStarsAndOnes(benchmark::State& state) {
    runPattern(state, "*?*?*?*?*?*?*?*?*?*?*?*?*b", kText100);
}
static void BM_MatchesFiftyStars(benchmark::State& state) {
    // Fifty stars followed by 'b' test runs of stars that could each take any split of the text.
    runPattern(state, std::string(50, '*') + "b", kText100);
}
static void BM_LikeManyPercents(benchmark::State& state) {
    std::string text = kText100;
    // Unlike runPattern, this loop sets no items-processed count.
    for (auto _ : state)
        benchmark::DoNotOptimize(strlike("%a%a%a%a%a%a%a%a%b", text.c_str(), '\\'));
}

BENCHMARK(BM_MatchesPrefix);
BENCHMARK(BM_MatchesClasses);
BENCHMARK(BM_MatchesManyStars);
BENCHMARK(BM_MatchesStarsAndOnes);
BENCHMARK(BM_MatchesFiftyStars);
BENCHMARK(BM_LikeManyPercents);
BENCHMARK_MAIN();

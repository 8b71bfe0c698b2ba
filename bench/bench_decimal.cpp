// Decimal arithmetic and number text: add, subtract, multiply, divide,
// compare, round, text to decimal and decimal to text on operands of 16
// and 32 significant digits, beside the same operations on GCC's 34-digit
// decimal floating point (std::decimal::decimal128) in the same run.
// bench/bench_decimal.py times Python's decimal module on the same
// operands. The counter "allocs" must stay 0: no heap in any path.
#include "values/decimal.h"
#include "values/mydec.h"
#include "values/numfmt.h"

#include <benchmark/benchmark.h>

// GCC's decimal floating point; other compilers time this project alone.
#if defined(__GNUC__) && !defined(__clang__) && __has_include(<decimal/decimal>)
#define WITH_DECIMAL128 1
#include <decimal/decimal>
using std::decimal::decimal128;
#endif

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long> allocations{0};

}  // namespace

// Counting replacements of the global allocation functions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    allocations++;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// The operand texts: the same generator as bench_decimal.py, so that both
// programs time the same numbers. Each text has `digits` significant
// digits, `digits / 2` of them after the point, and a random sign.
struct Gen {
    uint64_t x;
    unsigned next() {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>(x >> 33);
    }
};

constexpr int OPERANDS = 1024;

std::vector<std::string> operandTexts(int digits) {
    Gen g{static_cast<uint64_t>(digits) * 7919};
    std::vector<std::string> out;
    for (int k = 0; k < OPERANDS; k++) {
        std::string t = g.next() % 2 ? "-" : "";
        t += static_cast<char>('1' + g.next() % 9);
        for (int i = 1; i < digits; i++) {
            if (i == digits - digits / 2)
                t += '.';
            t += static_cast<char>('0' + g.next() % 10);
        }
        out.push_back(t);
    }
    return out;
}

struct Operands {
    std::vector<std::string> text;
    std::vector<decimal> dec;
#ifdef WITH_DECIMAL128
    std::vector<decimal128> d128;
#endif
};

#ifdef WITH_DECIMAL128
// decimal128 from a text without a library parser: the digits as two
// integers of at most 17 digits, scaled exactly by powers of ten.
decimal128 toDecimal128(const std::string& t) {
    bool neg = t[0] == '-';
    std::string digits;
    int scale = 0;
    bool point = false;
    for (char c : t) {
        if (c == '.')
            point = true;
        else if (c >= '0' && c <= '9') {
            digits += c;
            if (point)
                scale++;
        }
    }
    size_t split = digits.size() > 17 ? digits.size() - 17 : 0;
    long long hi = split ? std::stoll(digits.substr(0, split)) : 0;
    long long lo = std::stoll(digits.substr(split));
    decimal128 v = decimal128(hi);
    for (size_t i = 0; i < digits.size() - split; i++)
        v *= decimal128(10);
    v += decimal128(lo);
    for (int i = 0; i < scale; i++)
        v /= decimal128(10);
    return neg ? -v : v;
}
#endif

const Operands& operands(int digits) {
    static Operands sets[2];
    Operands& o = sets[digits == 16 ? 0 : 1];
    if (o.text.empty()) {
        o.text = operandTexts(digits);
        for (const auto& t : o.text) {
            decimal d;
            benchmark::DoNotOptimize(ascToDecimal(&d, t.c_str(), static_cast<int>(t.size()), 0, 0));
            o.dec.push_back(d);
#ifdef WITH_DECIMAL128
            o.d128.push_back(toDecimal128(t));
#endif
        }
    }
    return o;
}

template <class Op>
void runDec(benchmark::State& state, Op op) {
    const Operands& o = operands(static_cast<int>(state.range(0)));
    long before = allocations;
    size_t i = 0;
    for (auto _ : state) {
        const decimal& a = o.dec[i % OPERANDS];
        const decimal& b = o.dec[(i * 7 + 3) % OPERANDS];
        op(a, b);
        i++;
    }
    state.counters["allocs"] = static_cast<double>(allocations - before);
}

#ifdef WITH_DECIMAL128
template <class Op>
void runD128(benchmark::State& state, Op op) {
    const Operands& o = operands(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        decimal128 a = o.d128[i % OPERANDS];
        decimal128 b = o.d128[(i * 7 + 3) % OPERANDS];
        op(a, b);
        i++;
    }
}

#endif

// An arithmetic routine of two operands and a result, called directly.
template <int (*op)(const decimal*, const decimal*, decimal*)>
void runArith(benchmark::State& s) {
    runDec(s, [](const decimal& a, const decimal& b) {
        decimal r;
        benchmark::DoNotOptimize(op(&a, &b, &r));
        benchmark::DoNotOptimize(r);
    });
}

void BM_dec_add(benchmark::State& s) { runArith<pdecadd>(s); }
void BM_dec_sub(benchmark::State& s) { runArith<pdecsub>(s); }
void BM_dec_mul(benchmark::State& s) { runArith<pdecmul>(s); }
void BM_dec_div(benchmark::State& s) { runArith<pdecdiv>(s); }
void BM_dec_cmp(benchmark::State& s) {
    runDec(s,
           [](const decimal& a, const decimal& b) { benchmark::DoNotOptimize(pdeccmp(&a, &b)); });
}
void BM_dec_round(benchmark::State& s) {
    runDec(s, [](const decimal& a, const decimal&) {
        decimal r;
        benchmark::DoNotOptimize(pdecround(&a, &r, 2));
        benchmark::DoNotOptimize(r);
    });
}
void BM_dec_fromText(benchmark::State& state) {
    const Operands& o = operands(static_cast<int>(state.range(0)));
    long before = allocations;
    size_t i = 0;
    for (auto _ : state) {
        const std::string& t = o.text[i++ % OPERANDS];
        decimal r;
        benchmark::DoNotOptimize(ascToDecimal(&r, t.data(), static_cast<int>(t.size()), 0, 0));
        benchmark::DoNotOptimize(r);
    }
    state.counters["allocs"] = static_cast<double>(allocations - before);
}
void BM_dec_toText(benchmark::State& s) {
    runDec(s, [](const decimal& a, const decimal&) {
        char buf[64];
        benchmark::DoNotOptimize(decimalToAsc(buf, 40, &a, -1));
        benchmark::DoNotOptimize(buf);
    });
}

#ifdef WITH_DECIMAL128
void BM_d128_add(benchmark::State& s) {
    runD128(s, [](decimal128 a, decimal128 b) { benchmark::DoNotOptimize(a + b); });
}
void BM_d128_sub(benchmark::State& s) {
    runD128(s, [](decimal128 a, decimal128 b) { benchmark::DoNotOptimize(a - b); });
}
void BM_d128_mul(benchmark::State& s) {
    runD128(s, [](decimal128 a, decimal128 b) { benchmark::DoNotOptimize(a * b); });
}
void BM_d128_div(benchmark::State& s) {
    runD128(s, [](decimal128 a, decimal128 b) { benchmark::DoNotOptimize(a / b); });
}
void BM_d128_cmp(benchmark::State& s) {
    runD128(s, [](decimal128 a, decimal128 b) { benchmark::DoNotOptimize(a < b); });
}
#endif

}  // namespace

#define DEC_BENCH(f) BENCHMARK(f)->Arg(16)->Arg(32)
DEC_BENCH(BM_dec_add);
DEC_BENCH(BM_dec_sub);
DEC_BENCH(BM_dec_mul);
DEC_BENCH(BM_dec_div);
DEC_BENCH(BM_dec_cmp);
#ifdef WITH_DECIMAL128
DEC_BENCH(BM_d128_add);
DEC_BENCH(BM_d128_sub);
DEC_BENCH(BM_d128_mul);
DEC_BENCH(BM_d128_div);
DEC_BENCH(BM_d128_cmp);
#endif
DEC_BENCH(BM_dec_round);
DEC_BENCH(BM_dec_fromText);
DEC_BENCH(BM_dec_toText);

BENCHMARK_MAIN();

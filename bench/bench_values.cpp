// Conversions, comparison and concatenation of values. Heap allocations are
// counted per iteration (the counter "allocs"): the common paths make none.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "values/compare.h"
#include "values/concat.h"
#include "values/date.h"
#include "values/decimal.h"
#include "values/field.h"

// Counts every call to malloc, realloc and calloc in the process, including any made by the
// benchmark library, and forwards each to glibc's own entry points. Frees are not wrapped, so the
// count is of requests, not of live blocks.
static size_t allocations = 0;
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* malloc(size_t n) {
    allocations++;
    return __libc_malloc(n);
}
extern "C" void* realloc(void* p, size_t n) {
    allocations++;
    return __libc_realloc(p, n);
}
extern "C" void* calloc(size_t a, size_t b) {
    allocations++;
    return __libc_calloc(a, b);
}

namespace {

// Members are initialized in declaration order, so ft and store exist before f is built from their
// addresses. Copying a Cell would leave the copy's f pointing at the original's store and type,
// which is why the runners take Cells by reference.
struct Cell {
    FieldType ft;
    alignas(16) char store[128] = {};
    Field f{store, &ft};
    Cell(Type t, int len, int qual = 0) : ft{t, len, qual, nullptr, nullptr} {
        ft.ftInitField(&f, store);
    }
};

// kAvgIterations divides the difference by the iteration count, so the counter reads allocations
// per iteration: none over a million iterations shows 0, one per iteration shows 1.
void countAllocs(benchmark::State& state, size_t before) {
    state.counters["allocs"] =
        benchmark::Counter(double(allocations - before), benchmark::Counter::kAvgIterations);
}

// One assignment (or comparison) of the two cells, repeated.
void runAssign(benchmark::State& state, Cell& dst, const Cell& src) {
    // Taken after the cells are filled, so setup allocations such as those of assignChar are left
    // out of the count.
    size_t before = allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(dst.f.assign(&src.f));
    countAllocs(state, before);
}

void runCompare(benchmark::State& state, const Cell& a, const Cell& b) {
    size_t before = allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(fieldCmp(&a.f, &b.f));
    countAllocs(state, before);
}

void BM_CharToInteger(benchmark::State& state) {
    // The source is never changed, so every iteration converts the same text again. Cell lengths
    // of CHAR are one more than the text, as the CHAR(100) cells below use 101.
    Cell src(TY_CHAR, 11), dst(TY_INTEGER, 4);
    benchmark::DoNotOptimize(src.f.assignChar("  123456"));
    runAssign(state, dst, src);
}

void BM_IntegerToChar(benchmark::State& state) {
    Cell src(TY_INTEGER, 4), dst(TY_CHAR, 12);
    // Writes the raw integer into the store directly, without an assignment.
    fieldStore<int32_t>(src.store, -123456);
    runAssign(state, dst, src);
}

void BM_CharToDecimal(benchmark::State& state) {
    Cell src(TY_CHAR, 21), dst(TY_DECIMAL, 22, qualDecMake(16, 2));
    benchmark::DoNotOptimize(src.f.assignChar("-12345678.987"));
    runAssign(state, dst, src);
}

void BM_DecimalToChar(benchmark::State& state) {
    Cell src(TY_DECIMAL, 22, qualDecMake(16, 2)), dst(TY_CHAR, 21);
    benchmark::DoNotOptimize(src.f.assignChar("-12345678.98"));
    runAssign(state, dst, src);
}

void BM_CharToDate(benchmark::State& state) {
    // Each date benchmark sets the format itself, so neither depends on the order in which they
    // run.
    setDbdate("MDY4/", nullptr);
    Cell src(TY_CHAR, 11), dst(TY_DATE, 4);
    benchmark::DoNotOptimize(src.f.assignChar("12/25/1999"));
    runAssign(state, dst, src);
}

void BM_DateToChar(benchmark::State& state) {
    setDbdate("MDY4/", nullptr);
    Cell src(TY_DATE, 4), dst(TY_CHAR, 11);
    fieldStore<int32_t>(src.store, 36518);
    runAssign(state, dst, src);
}

// The commonest assignment of a program: a text into a CHAR(100) variable.
void BM_TextToChar100(benchmark::State& state) {
    const char* text = "a text of a hundred characters at most";
    // The source points at the literal instead of its own store. runAssign passes it as const, so
    // the text is only read and the const_cast only fits the data member's type.
    Cell src(TY_cChar, static_cast<int>(std::strlen(text))), dst(TY_CHAR, 101);
    src.f.data = const_cast<char*>(text);
    runAssign(state, dst, src);
}

void BM_Char100ToChar100(benchmark::State& state) {
    Cell src(TY_CHAR, 101), dst(TY_CHAR, 101);
    benchmark::DoNotOptimize(src.f.assignChar("a text of a hundred characters at most"));
    runAssign(state, dst, src);
}

void BM_TmpCharInteger(benchmark::State& state) {
    Cell src(TY_INTEGER, 4);
    fieldStore<int32_t>(src.store, 42);
    for (int i = 0; i < 600; i++)
        src.f.tmpChar(0);  // the ring's texts exist now
    // The warm-up runs before this, so allocations made while the ring fills are not counted.
    size_t before = allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(src.f.tmpChar(0));
    countAllocs(state, before);
}

void BM_FieldCmpIntegers(benchmark::State& state) {
    // 70000 lies outside the 16-bit range, so the integers differ in width and in range.
    Cell a(TY_INTEGER, 4), b(TY_SMALLINT, 2);
    fieldStore<int32_t>(a.store, 70000);
    fieldStore<int16_t>(b.store, 5);
    runCompare(state, a, b);
}

void BM_FieldCmpTexts(benchmark::State& state) {
    // The texts differ only in their last character, so the comparison passes the common 12
    // characters "customer nam" before it decides.
    Cell a(TY_CHAR, 21), b(TY_VARCHAR, 21);
    benchmark::DoNotOptimize(a.f.assignChar("customer name"));
    benchmark::DoNotOptimize(b.f.assignChar("customer nama"));
    runCompare(state, a, b);
}

void BM_FieldCmpTextDecimal(benchmark::State& state) {
    Cell a(TY_CHAR, 11), b(TY_DECIMAL, 22, qualDecMake(16, 2));
    benchmark::DoNotOptimize(a.f.assignChar("1234.5"));
    benchmark::DoNotOptimize(b.f.assignChar("1234.25"));
    runCompare(state, a, b);
}

void BM_ConcatMillionShortTexts(benchmark::State& state) {
    // The Concat is made inside the loop, so each iteration starts empty and includes all growth
    // of its text.
    for (auto _ : state) {
        Concat c(0, 0);
        for (int i = 0; i < 1000000; i++)
            c.ccConcat("abc");
        benchmark::DoNotOptimize(c.length);
    }
    // A million appends per iteration, so the report gives appends per second.
    state.SetItemsProcessed(state.iterations() * 1000000);
}

void BM_ConcatDisplayRow(benchmark::State& state) {
    Cell name(TY_CHAR, 21), n(TY_INTEGER, 4), amount(TY_DECIMAL, 22, qualDecMake(12, 2));
    benchmark::DoNotOptimize(name.f.assignChar("customer"));
    fieldStore<int32_t>(n.store, 1234);
    benchmark::DoNotOptimize(amount.f.assignChar("12345.67"));
    // Made once, before the count starts; ccInit starts the text afresh in each iteration while
    // the same object is kept.
    Concat c(0, 0);
    size_t before = allocations;
    for (auto _ : state) {
        c.ccInit();
        c.ccConcat(&name.f);
        c.ccConcat(&n.f);
        c.ccConcat(&amount.f);
        benchmark::DoNotOptimize(c.length);
    }
    countAllocs(state, before);
}

}  // namespace

BENCHMARK(BM_CharToInteger);
BENCHMARK(BM_IntegerToChar);
BENCHMARK(BM_CharToDecimal);
BENCHMARK(BM_DecimalToChar);
BENCHMARK(BM_CharToDate);
BENCHMARK(BM_DateToChar);
BENCHMARK(BM_TextToChar100);
BENCHMARK(BM_Char100ToChar100);
BENCHMARK(BM_TmpCharInteger);
BENCHMARK(BM_FieldCmpIntegers);
BENCHMARK(BM_FieldCmpTexts);
BENCHMARK(BM_FieldCmpTextDecimal);
// Milliseconds, since each iteration makes a million appends.
BENCHMARK(BM_ConcatMillionShortTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConcatDisplayRow);
BENCHMARK_MAIN();

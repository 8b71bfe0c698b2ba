// DATE parsing and formatting; DATETIME and INTERVAL text and comparison.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "values/date.h"
#include "values/datetime.h"

namespace {

// Q passes lp plus the distance between the two unit codes as the first argument of qualDtMake, so
// the same lp (4 for years, 2 for hours, 9 for days) serves whatever unit the qualifier ends on.
constexpr int Q(int lp, int first, int last) { return qualDtMake(lp + last - first, first, last); }

std::vector<int32_t> someDays() {
    std::vector<int32_t> days;
    // The step of 3571 covers -600000 up to just below 2900000 in 981 days, from k = 0 to k = 980.
    for (int32_t d = -600000; d < 2900000; d += 3571)
        days.push_back(d);
    return days;
}

void BM_DateFormat(benchmark::State& state) {
    // The DBDATE setting fixes the text layout, so it must be set before any day is formatted or
    // parsed.
    setDbdate("MDY4/", nullptr);
    const std::vector<int32_t> days = someDays();
    char buf[16];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dateToChar(days[i], buf, sizeof buf));
        // The index wraps, so the benchmark formats each of the 981 days in turn rather than the
        // same one again.
        i = (i + 1) % days.size();
    }
}
BENCHMARK(BM_DateFormat);

void BM_DateParse(benchmark::State& state) {
    setDbdate("MDY4/", nullptr);
    std::vector<std::string> texts;
    char buf[16];
    for (int32_t d : someDays())
        texts.emplace_back(buf, size_t(dateToChar(d, buf, sizeof buf)));
    size_t i = 0;
    int32_t day;
    for (auto _ : state) {
        const std::string& t = texts[i];
        benchmark::DoNotOptimize(charToDate(&day, t.data(), int(t.size()), nullptr));
        i = (i + 1) % texts.size();
    }
}
BENCHMARK(BM_DateParse);

Datetime datetime(int qual, const char* text) {
    Datetime v;
    v.qual = uint16_t(qual);
    // The qualifier must be set before the text is converted, because the conversion reads the
    // text against it; the status is not checked.
    benchmark::DoNotOptimize(datetimeCvAsc(text, unsigned(strlen(text)), &v));
    return v;
}

// Pairs of values compared in turn; the qualifiers decide which path runs.
void compareLoop(benchmark::State& state, const std::vector<Datetime>& a,
                 const std::vector<Datetime>& b) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tmCmp0(&a[i], &b[i]));
        // The index wraps at a.size(), so b must hold at least as many values as a.
        i = (i + 1) % a.size();
    }
}

void BM_DatetimeCompareSameQualifier(benchmark::State& state) {
    const int q = Q(4, DU_YEAR, DU_FRACTION3);
    // The first pair differs only in the last fraction digit, so the comparison must reach the
    // final unit; the second pair is equal.
    compareLoop(state,
                {datetime(q, "1999-03-07 10:30:15.123"), datetime(q, "2026-06-15 00:00:00.000")},
                {datetime(q, "1999-03-07 10:30:15.124"), datetime(q, "2026-06-15 00:00:00.000")});
}
BENCHMARK(BM_DatetimeCompareSameQualifier);

void BM_DatetimeCompareYearFirst(benchmark::State& state) {
    compareLoop(state, {datetime(Q(4, DU_YEAR, DU_SECOND), "1999-03-07 10:30:15")},
                {datetime(Q(4, DU_YEAR, DU_DAY), "1999-03-07")});
}
BENCHMARK(BM_DatetimeCompareYearFirst);

void BM_DatetimeCompareTimeOfDay(benchmark::State& state) {
    compareLoop(state, {datetime(Q(2, DU_HOUR, DU_MINUTE), "10:30")},
                {datetime(Q(2, DU_HOUR, DU_SECOND), "10:30:01")});
}
BENCHMARK(BM_DatetimeCompareTimeOfDay);

void BM_DatetimeParse(benchmark::State& state) {
    Datetime v;
    v.qual = uint16_t(Q(4, DU_YEAR, DU_FRACTION3));
    const char text[] = "1999-03-07 10:30:15.123";
    for (auto _ : state)
        benchmark::DoNotOptimize(datetimeCvAsc(text, sizeof text - 1, &v));
}
BENCHMARK(BM_DatetimeParse);

void BM_DatetimeFormat(benchmark::State& state) {
    const Datetime v = datetime(Q(4, DU_YEAR, DU_FRACTION3), "1999-03-07 10:30:15.123");
    char buf[32];
    for (auto _ : state)
        benchmark::DoNotOptimize(datetimeToChar(buf, sizeof buf, &v));
}
BENCHMARK(BM_DatetimeFormat);

void BM_IntervalCompare(benchmark::State& state) {
    const int q = Q(9, DU_DAY, DU_FRACTION3);
    Interval a, b;
    a.qual = b.qual = uint16_t(q);
    // The lengths 18 and 19 are counted by hand from the texts, so they must change if the texts
    // do.
    benchmark::DoNotOptimize(intervalCvAsc("12345 10:30:15.123", 18, &a));
    benchmark::DoNotOptimize(intervalCvAsc("-12345 10:30:15.123", 19, &b));
    for (auto _ : state)
        benchmark::DoNotOptimize(intervalCmp(&a, &b));
}
BENCHMARK(BM_IntervalCompare);

}  // namespace

BENCHMARK_MAIN();

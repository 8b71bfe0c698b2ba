// The processor time of the calling thread, for tests that compare how the
// time of an operation grows with its input: time that the thread spent
// waiting for a processor (a loaded machine, tests side by side) does not
// count, as it would in the time of the clock on the wall.
#pragma once

#include <time.h>

inline double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

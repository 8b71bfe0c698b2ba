// The one rule for a test that cannot run here (a file of a package that
// is not installed, no other user to run as), as tests/lib/needtools.py
// has it for the scripts: on a developer's machine the test is skipped
// (ctest shows it as a skip), under CI (the variable CI set) it fails, so
// that CI never goes green without it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

// Ends the current test as skipped, or as failed under CI, with reason.
#define TOV_SKIP(reason)                                        \
    do {                                                        \
        const char* tovCi = std::getenv("CI");                  \
        if (tovCi && *tovCi)                                    \
            GTEST_FAIL() << (reason) << ": a failure under CI"; \
        else                                                    \
            GTEST_SKIP() << (reason);                           \
    } while (0)

// The one rule for a test that cannot run here (a file of a package that
// is not installed, no other user to run as), as tests/lib/needtools.py
// has it for the scripts: on a developer's machine the test is skipped
// (ctest shows it as a skip), under CI (the variable CI set) it fails, so
// that CI never goes green without it.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

// Ends the current test as skipped, or as failed under CI, with reason.
#define TOV_SKIP(reason)                                        \
    do {                                                        \
        const char* tovCi = std::getenv("CI");                  \
        if (tovCi && *tovCi)                                    \
            GTEST_FAIL() << (reason) << ": a failure under CI"; \
        else                                                    \
            GTEST_SKIP() << (reason);                           \
    } while (0)

// Whether the program name is on PATH (an executable file).
inline bool tovHave(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = end > at ? dirs.substr(at, end - at) : ".";
        if (access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

// Ends the current test as TOV_SKIP does unless the program is on PATH.
#define TOV_NEED(name)                                         \
    do {                                                       \
        if (!tovHave(name))                                    \
            TOV_SKIP(std::string("not installed: ") + (name)); \
    } while (0)

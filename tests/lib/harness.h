// In-process runs of assembled p-code: assemble listings into a temporary
// directory, load and link them, run P_main, with a test builtin table.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

// A loader failure turned into a C++ exception (the default ends the
// process).
struct LoadFailure {
    int number;
    std::string texts;  // the texts joined by "|"
};

// Builtins of the test table (declared in listings with "builtin"):
//   t_out 1 0     writes the text of its argument and "\n" to the
//                 standard error
//   t_raise 2 0   exeptionRaise(class, code) from its two arguments
//   t_raise2 4 0  two raises: class1, code1, class2, code2
//   t_values 1 -1 pushes the numbers 1..n, returns n
//   t_depth 0 1   the number of values on the value stack
//   t_zero 0 1    declares one result, pushes none (a faulty builtin)
//   t_line 0 1    the current source line (currLine)
//   t_null 1 0    writes "NULL" or "value"
// Their "builtin" lines, taken from the table that the tests register.
extern const std::string testBuiltins;

class PcodeTest : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override;
    void TearDown() override;

    // Assembles the listing into dir/name; fails the test on an error.
    std::string put(const std::string& name, const std::string& listing);
    // Writes raw bytes into dir/name.
    std::string putBytes(const std::string& name, const std::string& bytes);
    // Loads a file, expecting success.
    void load(const std::string& path);
    // Loads a file, expecting the loader error; returns it.
    LoadFailure loadFails(const std::string& path);
    // Links every loaded module with flag 0; the first failing result, or 0.
    int linkAll();
    // Assembles, loads, links, runs P_main, then exits with 0: for death
    // tests (EXPECT_EXIT) that look at the exit status and the output;
    // prepare, when given, runs on the fresh state before the load.
    [[noreturn]] void runAndExit(const std::string& listing, void (*prepare)() = nullptr);
    // The same in this process, for programs that do not stop.
    void runHere(const std::string& listing);
};

// Resets the loader, registries, globals and machine state.
void pcodeFreshState();

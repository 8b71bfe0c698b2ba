// The compilers' error list: errors collected with their source line while
// compiling, then written into an error file beside the source, a copy of
// the source with each error's message after its line.
#pragma once

#include <string>
#include <vector>

// Most errors kept; further ones are dropped.
constexpr int ERR_LIST_MAX = 100;

struct ErrEntry {
    std::string file;  // source name as given
    int line;
    int number;        // message number
    std::string text;  // message text without a trailing newline
};

// Appends an error while fewer than ERR_LIST_MAX are stored.
void errStore(const char* file, int line, int number, const char* text);
// The stored errors, in the order stored.
const std::vector<ErrEntry>& errEntries();
int errCount();
// Forgets every stored error (a program that compiles more than once).
void errClear();
// Writes the error file of the first entry's source (its name with the
// extension ".err") and the summary lines on the standard error; nothing
// when no error is stored, the source cannot be read, the error file
// cannot be created or would be the source itself. 0 when written, else -1.
int errDump();

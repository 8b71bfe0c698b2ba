// The file an UNLOAD writes: a regular file is written under a temporary
// name beside it and put in place only when the whole UNLOAD succeeded, so
// that a failing, interrupted or killed UNLOAD never leaves a cut file in
// place of the previous one. Devices and pipes are written directly.
#pragma once

#include <cstdio>
#include <string>

class UnloadTarget {
public:
    UnloadTarget() = default;
    UnloadTarget(const UnloadTarget&) = delete;
    UnloadTarget& operator=(const UnloadTarget&) = delete;
    ~UnloadTarget() { abandon(); }

    // Opens the file for writing; null when it cannot be created.
    FILE* open(const char* name);
    // Writes out, closes and puts the file in place; false on any write,
    // close or rename error (the previous file then stays as it was).
    bool commit();
    // Closes the file and removes what was written under the temporary name.
    void abandon();

private:
    FILE* f = nullptr;
    std::string target;  // the name the file ends under
    std::string temp;    // the temporary name; empty when written directly
};

// The test p-code assembler: a text listing in, the bytes of a p-code file
// out. The listing syntax is described at the top of tovasm.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AsmResult {
    bool ok = false;
    std::vector<uint8_t> bytes;  // the file, when ok
    std::string error;           // "name:line: message", when not
};

// Assembles a listing; name is used in error messages.
AsmResult assemble(const std::string& text, const std::string& name = "listing");

// Assembles and writes the file (through a temporary name renamed into
// place). Returns an empty text, or the error.
std::string assembleToFile(const std::string& text, const std::string& name,
                           const std::string& outPath);

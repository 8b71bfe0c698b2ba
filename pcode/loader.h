// The loader's own pieces shared by its files: the byte reader over the
// image being read (Load::ip up to Load::end) and the readers of a file's
// sections. load.cpp holds the entry points and the fatal errors,
// loadpath.cpp finds program, module and source files, loadtypes.cpp reads
// type tables, constants and declaration lists with their layouts,
// loadmodule.cpp reads module bodies, globals and the directory, and
// loadcode.cpp reads function bodies and checks their code.
//
// No read goes past Load::end: every read checks the bytes left first and
// ends the load with the "damaged" error naming truncName when they are
// missing. Names and constant texts stay in place in the image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pcode/load.h"
#include "pcode/module.h"
#include "pcode/opcodes.h"

namespace loader {

// Name for the "runs past the end" error of the part being read.
inline const char* truncName = nullptr;

[[noreturn]] void truncated();
[[noreturn]] void malformed(const char* what);

inline void need(size_t n) {
    if (size_t(Load::end - Load::ip) < n)
        truncated();
}
inline unsigned rdU8() {
    need(1);
    return *Load::ip++;
}
inline unsigned rdU16() {
    need(2);
    unsigned v = codeU16(Load::ip);
    Load::ip += 2;
    return v;
}
inline int rdS16() {
    need(2);
    int v = codeS16(Load::ip);
    Load::ip += 2;
    return v;
}
// A declared count: -1 (any) or not negative.
inline int16_t rdCount() {
    int v = rdS16();
    if (v < -1)
        malformed("a negative argument or result count");
    return int16_t(v);
}
// n bytes used in place (names, constant texts, code): the reader moves
// past them.
inline uint8_t* rdBytes(size_t n) {
    need(n);
    uint8_t* p = Load::ip;
    Load::ip += n;
    return p;
}
// A name used in place: its length counts a final NUL, which must be there.
inline const char* rdName() {
    unsigned n = rdU16();
    if (n == 0)
        malformed("a name of length 0");
    const uint8_t* p = rdBytes(n);
    if (p[n - 1] != 0)
        malformed("a name without its final NUL");
    Load::tSize += int(n);
    return reinterpret_cast<const char*>(p);
}

char* arenaCopy(const char* s);

// Storage given to module variables and globals so far.
extern long long storageTotal;

inline const TypeFacts& factsOf(const Module* m, const FieldType* t) {
    return m->typeFacts[t - m->types];
}

void readTypes(Module* m);
void readConstants(Module* m);
// A declaration list into a Data; with storage also its cells and block.
void dLoad(Data& d, const Module* m, int count, bool withStorage);
// One function body, up to and with its end section.
void fLoad(FunctionI* f, Module* m);
// Every operand refers to an entry that exists, every jump and WHENEVER
// label lands on an instruction of the function, and control cannot run
// past the last byte of the code.
void verifyCode(const FunctionI* f, const Module* m);
// One module body, up to and with its end section.
void mScann(Module* m);
void readDirectory();

}  // namespace loader

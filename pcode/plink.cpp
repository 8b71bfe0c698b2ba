#include "pcode/plink.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/file.h"
#include "pcode/exception.h"
#include "pcode/load.h"
#include "pcode/module.h"

namespace {

// The function-directory record of a program file.
constexpr uint8_t DIRECTORY_TAG = 2;

void putU16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
}

// A name: u16 length counting the final NUL, the characters, the NUL.
void putName(std::vector<uint8_t>& out, const char* name) {
    size_t n = strlen(name) + 1;
    if (n > PLINK_MAX_U16)
        Load::lError(PLINK_ERR_NAME, std::string(name, 64).append("...").c_str());
    putU16(out, unsigned(n));
    out.insert(out.end(), name, name + n);
}

// Links from P_main: every module that a linked module calls into is
// loaded (when still a stub) and linked, pass after pass, until a pass has
// nothing left; names found nowhere are reported and end the link after
// the pass that found them.
void linkClosure(FunctionI* main) {
    main->module->flags |= MF_REFERENCED;
    for (bool busy = true; busy;) {
        busy = false;
        bool failed = false;
        for (Module* m = Module::first; m; m = m->next) {
            if (!(m->flags & MF_REFERENCED) || (m->flags & MF_LINKED))
                continue;
            busy = true;
            if (!(m->flags & MF_SCANNED))
                m->mLoad();
            if (m->mLink(0) != 0)
                failed = true;
        }
        if (failed)
            Load::lError(LOAD_ERR_UNBOUND);
    }
}

// The program file's bytes: magic, directory tag, count, one row per
// function (name, module name, argument and result counts).
std::vector<uint8_t> directoryImage(const std::vector<FunctionI*>& functions, const char* outName) {
    if (functions.size() > PLINK_MAX_U16)
        Load::lError(PLINK_ERR_TOO_MANY, outName);
    std::vector<uint8_t> out = {'Q', '&', 'V', DIRECTORY_TAG};
    putU16(out, unsigned(functions.size()));
    for (const FunctionI* f : functions) {
        putName(out, f->name);
        putName(out, f->module->name);
        putU16(out, uint16_t(f->nArgs));  // -1 (any) is 0xFFFF
        putU16(out, uint16_t(f->nRets));
    }
    return out;
}

// Writes the file through a temporary name beside it, renamed into place:
// a runner that has the old file loaded keeps its copy, and a failed write
// leaves the old file as it was. The program file must not replace a file
// the program is linked from (the module's code would be lost).
void writeProgram(const std::string& name, const std::vector<uint8_t>& bytes) {
    struct stat st;
    if (stat(name.c_str(), &st) == 0 && Load::loadedFrom(st.st_dev, st.st_ino))
        Load::lError(PLINK_ERR_SAME, name.c_str());
    int r = File::writeReplace(name.c_str(), bytes.data(), bytes.size());
    if (r == -1)
        Load::lSysError(LOAD_ERR_OPEN, errno, name.c_str());
    if (r != 0)
        Load::lSysError(PLINK_ERR_WRITE, errno, name.c_str());
}

}  // namespace

int pLink(const char* outName, int argc, const char** argv) {
    std::unordered_set<const Module*> preloaded;
    for (const Module* m = Module::first; m; m = m->next)
        preloaded.insert(m);
    for (int i = 0; i < argc; i++)
        Load::loadPCode(argv[i]);

    FunctionI* main = FunctionI::fLookup("P_main");
    if (main && preloaded.count(main->module))
        main = nullptr;  // the library's own does not make a program
    std::string out;
    if (outName && *outName) {
        out = outName;
    } else {
        if (!main)
            Load::lError(PC_ERR_NOT_FOUND, "main");
        const char* name = File::alterExt(File::tail(main->module->name), ".pzx");
        if (!name)
            Load::lError(PLINK_ERR_NAME, main->module->name);
        out = name;
    }

    if (main) {
        linkClosure(main);
    } else {
        for (Module* m = Module::first; m; m = m->next)
            m->mLink(1);
    }

    std::vector<FunctionI*> written;
    for (FunctionI* f = FunctionI::first; f; f = f->next) {
        const Module* m = f->module;
        if (preloaded.count(m) || (main && !(m->flags & MF_REFERENCED)))
            continue;
        // A needed module that was read and still lacks the function would
        // make a program that fails when the function is first called.
        if (main && !f->code)
            Load::lError(LOAD_ERR_NO_FUNCTION, m->name, f->name);
        written.push_back(f);
    }
    writeProgram(out, directoryImage(written, out.c_str()));
    return 0;
}

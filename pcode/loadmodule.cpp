/*
 * Reads a module body into a Module, gives storage to its variables and shared globals, and reads
 * the program directory. mScann dispatches on section tags: constants, types, globals, module
 * variables, the call table and function bodies, in whatever order the file gives them. It
 * verifies the function bodies only at the end tag, once every table their code indexes is in
 * place. All variable storage goes through variableStorage, whose running total spans every module
 * loaded.
 */
#include <cstdio>
#include <vector>

#include "pcode/arena.h"
#include "pcode/glob.h"
#include "pcode/load.h"
#include "pcode/loader.h"
#include "pcode/module.h"
#include "values/field.h"

namespace loader {

// Sum of sizes given to module variables and globals of all modules loaded so far; variableStorage
// ends the load once it passes LOAD_MAX_STORAGE.
long long storageTotal = 0;

namespace {

char* variableStorage(int32_t size) {
    storageTotal += size;
    if (storageTotal > LOAD_MAX_STORAGE)
        Load::lError(LOAD_ERR_MALFORMED, Load::fileName, "variables larger than 1 GB together");
    return static_cast<char*>(PcArena::alloc(size_t(size)));
}

// Each row is a name plus declared argument and result counts, where -1 means any; Module::mLink
// later binds the rows by name.
void readCalls(Module* m) {
    int n = int(rdU16());
    m->calls = pcNew<FunctionD>(n);
    for (int i = 0; i < n; i++) {
        FunctionD& d = m->calls[i];
        d.name = rdName();
        d.nArgs = rdCount();
        d.nRets = rdCount();
    }
    m->nCalls = n;
}

// The module's globals: each shared by name with every other module that
// declares it, which must declare it with the same type.
void mScannGlobL(Module* m, int count) {
    // cells is the total of all globals' cells, so globRefs gets one pointer per cell, and a
    // record global takes 1 plus its members' cells.
    int cells = Load::loadDecl(&m->globType, m, count);
    m->globRefs = pcNew<Field*>(size_t(cells));
    int ref = 0;
    for (int i = 0; i < count; i++) {
        const Member& decl = m->globType.members[i];
        const FieldType* t = decl.type;
        int n = factsOf(m, t).cells;
        Glob* g = Glob::globLookup(decl.name);
        // The first module that declares a global creates its cells and storage; later modules
        // reuse them, so every module's globRefs point at the same cells.
        if (!g) {
            Field* gc = pcNew<Field>(size_t(n));
            char* storage = variableStorage(t->len);
            t->ftInitField(gc, storage, decl.name);
            g = Glob::globAdd(decl.name, gc);
        } else if (!typeEqual(g->cells[0].type, t)) {
            const FieldType* old = g->cells[0].type;
            fprintf(stderr, "d1:%d d2:%d s1:%d s2:%d\n", old->qual, t->qual, old->len, t->len);
            Load::lError(LOAD_ERR_GLOBAL_TYPE, decl.name);
        }
        for (int k = 0; k < n; k++)
            m->globRefs[ref++] = &g->cells[k];
    }
    m->nGlobRefs = cells;
}

}  // namespace

void dLoad(Data& d, const Module* m, int count, bool withStorage) {
    // The allocation below has one cell more than nCells: ftInitField fills from cells[0], and
    // d.cells skips that first cell.
    d.nCells = Load::loadDecl(&d.type, m, count);
    if (!withStorage)
        return;
    Field* cells = pcNew<Field>(size_t(d.nCells) + 1);
    d.storage = variableStorage(d.type.len);
    d.type.ftInitField(cells, d.storage);
    d.cells = cells + 1;
}

void mScann(Module* m) {
    if (m->flags & MF_SCANNED)
        Load::lError(LOAD_ERR_TWICE, m->name);
    m->flags |= MF_SCANNED;
    m->scanStart = Load::ip;
    bool seen[5] = {};
    std::vector<FunctionI*> loaded;
    for (;;) {
        // Set again on every section because fLoad switches truncName to the module name.
        truncName = Load::fileName;
        unsigned tag = rdU8();
        if (tag <= 4) {
            if (seen[tag])
                malformed("a module table that appears twice");
            seen[tag] = true;
        }
        switch (tag) {
            case 0:
                readConstants(m);
                break;
            case 1:
                readTypes(m);
                break;
            case 2:
                mScannGlobL(m, int(rdU16()));
                break;
            case 3:
                dLoad(m->data, m, int(rdU16()), true);
                break;
            case 4:
                readCalls(m);
                break;
            case 5: {
                const char* name = rdName();
                FunctionI* f = FunctionI::fFindOrCreate(name, m);
                // fFindOrCreate returns a function of this name from any module, so a second body
                // under one name ends the load, naming both modules.
                if (f->code)
                    Load::lError(LOAD_ERR_DUPLICATE, m->name, name, f->module->name);
                fLoad(f, m);
                loaded.push_back(f);
                break;
            }
            case 6:
                // scanEnd points at the end tag byte itself.
                m->scanEnd = Load::ip - 1;
                // Verification waits until here because a function section may come before the
                // constants, globals or call table its code indexes.
                for (FunctionI* f : loaded)
                    verifyCode(f, m);
                return;
            default:
                break;  // unknown section tag: skipped on its own
        }
    }
}

// Each entry creates a module and a function placeholder so calls can find them before the module
// is read. The counts are set only while the function has no body, so a body already loaded keeps
// its own counts.
void readDirectory() {
    truncName = Load::fileName;
    int n = int(rdU16());
    for (int i = 0; i < n; i++) {
        const char* fname = rdName();
        const char* mname = rdName();
        int16_t nArgs = rdCount();
        int16_t nRets = rdCount();
        Module* m = Module::mFindOrCreate(mname);
        FunctionI* f = FunctionI::fFindOrCreate(fname, m);
        if (!f->code) {
            f->nArgs = nArgs;
            f->nRets = nRets;
        }
    }
}

}  // namespace loader

/*
 * Keeps the program's functions and modules. Each is created once, found by name through a hash
 * index and chained from FunctionI::first or Module::first. Functions start as placeholders from
 * the directory or from module scans. fLoadDynamic loads a module on demand, checks that the body
 * appeared and links it. mLink binds each call-table row to an interpreted function or an external
 * C function and compares their counts. A module reads its 4GL source on first need and serves
 * display lines from it.
 */
#include "pcode/module.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/file.h"
#include "foundation/msg.h"
#include "pcode/arena.h"
#include "pcode/exception.h"
#include "pcode/load.h"

FunctionI* FunctionI::first = nullptr;
Module* Module::first = nullptr;

namespace {

// Largest 4GL source read for the listing and the debugger.
constexpr long long MODULE_MAX_SOURCE = 256LL << 20;

// Keys are string_views that do not copy the name, so the name text must outlive its entry;
// moduleIndexReset empties both indexes.
std::unordered_map<std::string_view, FunctionI*>& functionIndex() {
    static std::unordered_map<std::string_view, FunctionI*> map;
    return map;
}
std::unordered_map<std::string_view, Module*>& moduleIndex() {
    static std::unordered_map<std::string_view, Module*> map;
    return map;
}

// "%s.%s(%d,%d)" and "%s(%d,%d)" texts of the count mismatch error.
std::string callText(const char* owner, const char* name, int nArgs, int nRets) {
    char buf[64];
    // For example, owner "m", name "f", 2 and 1 give "m.f(2,1)"; without an owner, "f(2,1)".
    snprintf(buf, sizeof buf, "(%d,%d)", nArgs, nRets);
    std::string s;
    if (owner) {
        s = owner;
        s += '.';
    }
    return s + name + buf;
}

// A declared -1 matches any count: -1 against 3 does not differ, but 2 against 3 does.
bool countsDiffer(int declared, int called) { return declared != -1 && declared != called; }

}  // namespace

void moduleIndexReset() {
    functionIndex().clear();
    moduleIndex().clear();
}

FunctionI* FunctionI::fLookup(const char* name) {
    auto it = functionIndex().find(name);
    return it == functionIndex().end() ? nullptr : it->second;
}

FunctionI* FunctionI::fFindOrCreate(const char* name, Module* m) {
    // A function found by name is returned whatever its module; m applies only to a new one.
    if (FunctionI* f = fLookup(name))
        return f;
    FunctionI* f = pcNew<FunctionI>();
    f->name = name;
    f->module = m;
    f->next = first;
    first = f;
    functionIndex()[name] = f;
    return f;
}

Module* Module::mLookup(const char* name) {
    auto it = moduleIndex().find(name);
    return it == moduleIndex().end() ? nullptr : it->second;
}

Module* Module::mFindOrCreate(const char* name) {
    if (Module* m = mLookup(name))
        return m;
    Module* m = pcNew<Module>();
    m->name = name;
    m->globType.type = TY_RECORD;
    m->data.type.type = TY_RECORD;
    m->next = first;
    first = m;
    moduleIndex()[name] = m;
    return m;
}

void Module::mLoad() { Load::loadModule(name); }

int Module::mLink(int flag) {
    int failed = 0;
    for (int i = 0; i < nCalls; i++) {
        FunctionD& d = calls[i];
        // Both bindings are cleared first, so linking again starts from an unbound row.
        d.function = nullptr;
        d.cFunction = nullptr;
        // Interpreted functions are tried before external C functions of the same name.
        if (FunctionI* f = FunctionI::fLookup(d.name)) {
            d.function = f;
            f->module->flags |= MF_REFERENCED;
            if (countsDiffer(f->nArgs, d.nArgs) || countsDiffer(f->nRets, d.nRets))
                Load::lError(LOAD_ERR_CALL_COUNTS, name,
                             callText(f->module->name, f->name, f->nArgs, f->nRets).c_str(),
                             callText(nullptr, d.name, d.nArgs, d.nRets).c_str());
        } else if (const UsrFunction* u = Ext::lookup(d.name)) {
            if (countsDiffer(u->nArgs, d.nArgs) || countsDiffer(u->nRets, d.nRets))
                Load::lError(LOAD_ERR_CALL_COUNTS, name,
                             callText("<extern C>", u->name, u->nArgs, u->nRets).c_str(),
                             callText(nullptr, d.name, d.nArgs, d.nRets).c_str());
            d.cFunction = u->function;
        } else if (flag == 0) {
            msgMessage(PC_ERR_NOT_FOUND, vName(d.name));
            failed = 1;
        }
    }
    flags |= MF_LINKED;
    return failed ? LOAD_ERR_UNBOUND : 0;
}

void FunctionI::fLoadDynamic() {
    Module* m = module;
    // A module read before that did not define the function will not now.
    if (m->flags & MF_SCANNED)
        Load::lError(LOAD_ERR_NO_FUNCTION, m->name, name);
    m->mLoad();
    if (!code)
        Load::lError(LOAD_ERR_NO_FUNCTION, m->name, name);
    // Linking right after the load binds the call rows of the module just read.
    if (int r = m->mLink(0))
        Load::lError(r);
}

void Module::mLoadSrc() {
    if (srcLines)
        return;
    const char* path = srcName(name);
    std::string text;
    if (File::readWhole(path, MODULE_MAX_SOURCE, text) != 0)
        Load::lSysError(LOAD_ERR_OPEN, errno, path);
    // One line per newline, plus one for an unterminated last line: "a\nb" gives 2 and "a\n" gives
    // 1.
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    if (!text.empty() && text.back() != '\n')
        lines++;
    srcLines = pcNew<char*>(size_t(lines));
    size_t pos = 0;
    for (int i = 0; i < lines; i++) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos)
            nl = text.size();
        // Allocates one byte more than the line's text; the newline itself is not copied.
        char* line = static_cast<char*>(PcArena::alloc(nl - pos + 1));
        memcpy(line, text.data() + pos, nl - pos);
        srcLines[i] = line;
        pos = nl + 1;
    }
    nSrcLines = lines;
}

const char* Module::mSrcLine(int n) {
    static char buf[81];
    if (n < 1 || n > nSrcLines)
        return "";
    const char* s = srcLines[n - 1];
    if (!*s)
        return " ";
    int col = 0;
    for (; *s && col < 80; s++) {
        // A tab fills up to the next multiple of 8: "\tx" puts spaces in columns 0 to 7 and x in
        // column 8. Output stops at 80 columns in a static buffer that each call overwrites.
        if (*s == '\t') {
            do
                buf[col++] = ' ';
            while (col % 8 && col < 80);
        } else {
            buf[col++] = *s;
        }
    }
    buf[col] = 0;
    return buf;
}

const char* vName(const char* name) {
    static std::string out;
    out.clear();
    for (const char* s = name; *s;) {
        // Each "_X_" becomes a dot, so "mod_X_fn" gives "mod.fn"; the static result is overwritten
        // by the next call.
        if (strncmp(s, "_X_", 3) == 0) {
            out += '.';
            s += 3;
        } else {
            out += *s++;
        }
    }
    return out.c_str();
}

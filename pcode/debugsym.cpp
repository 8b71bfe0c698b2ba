// The debugger's view of the program's variables: the symbol tree with its
// walk, and the lookup of dotted names among the interrupted function's
// locals and the globals.
//
// The tree's root has the members "f" (every function, typed by its local
// record), "m" (every module, typed by its module data) and "g" (every
// global). Below a scope entry the members are those of the types. Where a
// value lives is a base address kept beside the scope entries (the module
// data's or the global's storage; for "f" the locals of the interrupted
// activation, when the function is the interrupted one) plus the offsets
// of the members below it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "foundation/msg.h"
#include "pcode/debug.h"
#include "pcode/debugstate.h"
#include "pcode/glob.h"
#include "pcode/module.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"

namespace {

enum Scope { SCOPE_F, SCOPE_M, SCOPE_G, SCOPE_COUNT };
const char* const scopeNames[SCOPE_COUNT] = {"f", "m", "g"};

struct SymbolTree {
    FieldType root{TY_DATA, 0, SCOPE_COUNT, nullptr, nullptr};
    Member rootMembers[SCOPE_COUNT] = {};
    FieldType scopes[SCOPE_COUNT] = {};
    std::vector<Member> entries[SCOPE_COUNT];
    // Storage of each "m" and "g" entry; for "f" the functions themselves.
    std::vector<char*> bases[SCOPE_COUNT];
    std::vector<FunctionI*> functions;
};
SymbolTree tree;

// The walk: the table being walked, its current member (-1 or beyond the
// end: none) and the members descended through.
struct WalkLevel {
    const FieldType* table;
    int index;
};
const FieldType* walkTable = &tree.root;
int walkIndex = 0;
std::vector<WalkLevel> walkParents;

// The type whose members a value of type t has: ARRAY levels skipped;
// null when it has none.
const FieldType* membersOf(const FieldType* t) {
    while (t && t->type == TY_ARRAY)
        t = t->elem;
    if (!t || !t->members || t->qual <= 0)
        return nullptr;
    return t->type == TY_RECORD || t->type == TY_DATA || t->type == TY_MODULE ? t : nullptr;
}

const Member* walkCurrent() {
    if (!walkTable->members || walkIndex < 0 || walkIndex >= walkTable->qual)
        return nullptr;
    return &walkTable->members[walkIndex];
}

// Base address of entry i of a scope table.
char* scopeBase(const FieldType* table, int i) {
    for (int s = 0; s < SCOPE_COUNT; s++) {
        if (table != &tree.scopes[s])
            continue;
        if (s != SCOPE_F)
            return tree.bases[s][size_t(i)];
        const FdbStop& stop = fdbStopped;
        if (stop.locals && tree.functions[size_t(i)] == stop.function)
            return stop.locals->data;
        return nullptr;
    }
    return nullptr;
}

// Where the current member's value lives, or null.
char* walkLocation() {
    std::vector<WalkLevel> path = walkParents;
    path.push_back({walkTable, walkIndex});
    // path[0] is a root member ("f", "m", "g"), path[1] a scope entry.
    if (path.size() < 2)
        return nullptr;
    char* base = scopeBase(path[1].table, path[1].index);
    if (!base)
        return nullptr;
    long long offset = 0;
    for (size_t k = 2; k < path.size(); k++)
        offset += path[k].table->members[path[k].index].offset;
    return base + offset;
}

// Types whose values have no text of their own to show.
bool noText(Type t) {
    switch (t) {
        case TY_BYTE:
        case TY_TEXT:
        case TY_RECORD:
        case TY_ARRAY:
        case TY_ObjectP:
        case TY_ScrFld:
        case TY_Column:
        case TY_List:
        case TY_FUNCTION:
        case TY_MODULE:
        case TY_DATA:
            return true;
        default:
            return false;
    }
}

void pushName(const Member* m) { op_pushVal_char(m ? m->name : ""); }

// A variable found by a dotted name: its storage (null: no scope known)
// plus the offset, and its type.
struct Located {
    char* base;
    long long offset;
    const FieldType* type;
};

const Member* findMember(const FieldType* t, const char* name) {
    const FieldType* r = membersOf(t);
    if (!r || r->type != TY_RECORD)
        return nullptr;
    for (int i = 0; i < r->qual; i++)
        if (strcmp(r->members[i].name, name) == 0)
            return &r->members[i];
    return nullptr;
}

// Looks "a.b.c" up: a among the interrupted function's locals, else among
// the globals; each further part a member of the previous one's type.
std::optional<Located> pLookup(const std::string& dotted) {
    const FdbStop& stop = fdbStopped;
    if (!stop.function) {
        fprintf(stderr, "no locals\n");
        return std::nullopt;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = dotted.find('.', start);
        parts.push_back(dotted.substr(start, dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    Located at{nullptr, 0, nullptr};
    const Member* local =
        stop.locals ? findMember(&stop.function->locals.type, parts[0].c_str()) : nullptr;
    if (local) {
        at = {stop.locals->data, local->offset, local->type};
    } else if (const Glob* g = Glob::globLookup(parts[0].c_str())) {
        at = {g->cells[0].data, 0, g->cells[0].type};
    } else {
        return std::nullopt;
    }
    for (size_t k = 1; k < parts.size(); k++) {
        const Member* m = findMember(at.type, parts[k].c_str());
        if (!m)
            return std::nullopt;
        at.offset += m->offset;
        at.type = m->type;
    }
    return at;
}

}  // namespace

void fdbSymbolsBuild() {
    // A function declared without locals has no record type of its own.
    static const FieldType noLocals{TY_RECORD, 0, 0, nullptr, nullptr};
    fdbSymbolsReset();
    for (FunctionI* f : fdbFunctionList) {
        const FieldType* locals = f->locals.type.type == TY_RECORD ? &f->locals.type : &noLocals;
        tree.entries[SCOPE_F].push_back({0, locals, f->name});
        tree.bases[SCOPE_F].push_back(nullptr);
        tree.functions.push_back(f);
    }
    for (Module* m : fdbModuleList) {
        tree.entries[SCOPE_M].push_back({0, &m->data.type, m->name});
        tree.bases[SCOPE_M].push_back(m->data.storage);
    }
    for (Glob* g = Glob::first; g; g = g->next) {
        tree.entries[SCOPE_G].push_back({0, g->cells[0].type, g->name});
        tree.bases[SCOPE_G].push_back(g->cells[0].data);
    }
    for (int s = 0; s < SCOPE_COUNT; s++) {
        tree.scopes[s] = {TY_MODULE, 0, int32_t(tree.entries[s].size()), nullptr,
                          tree.entries[s].data()};
        tree.rootMembers[s] = {0, &tree.scopes[s], scopeNames[s]};
    }
    tree.root.members = tree.rootMembers;
    walkTable = &tree.root;
    walkIndex = 0;
}

void fdbSymbolsReset() {
    for (int s = 0; s < SCOPE_COUNT; s++) {
        tree.entries[s].clear();
        tree.bases[s].clear();
        tree.scopes[s] = {};
    }
    tree.functions.clear();
    walkTable = &tree.root;
    walkIndex = 0;
    walkParents.clear();
}

int fdb_F_symb_first(int nargs) {
    builtinArgs(nargs, 1, "p_fdb", __LINE__);
    std::string mode = fdbPopText();
    switch (mode.empty() ? 0 : mode[0]) {
        case 'R':
            walkParents.clear();
            walkTable = &tree.root;
            walkIndex = 0;
            break;
        case 'C': {
            const Member* m = walkCurrent();
            const FieldType* inner = m ? membersOf(m->type) : nullptr;
            if (!inner)
                msgInternalError("p_fdb", __LINE__);
            walkParents.push_back({walkTable, walkIndex});
            walkTable = inner;
            walkIndex = 0;
            break;
        }
        case 'P':
            if (walkParents.empty())
                msgInternalError("p_fdb", __LINE__);
            walkTable = walkParents.back().table;
            walkIndex = walkParents.back().index;
            walkParents.pop_back();
            break;
        default:
            break;
    }
    pushName(walkCurrent());
    return 1;
}

int fdb_F_symb_next(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    if (walkIndex >= 0 && walkIndex < walkTable->qual)
        walkIndex++;
    pushName(walkCurrent());
    return 1;
}

int fdb_F_symb_seek(int nargs) {
    builtinArgs(nargs, 1, "p_fdb", __LINE__);
    int16_t n;
    op_popArg_short(n);
    walkIndex = n >= 1 && n <= walkTable->qual ? n - 1 : -1;
    return 0;
}

int fdb_F_symb_isroot(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    const Member* m = walkCurrent();
    const FieldType* inner = m ? membersOf(m->type) : nullptr;
    op_pushVal_short(inner ? fdbSmall(inner->qual) : 0);
    return 1;
}

int fdb_F_symb_type(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    const Member* m = walkCurrent();
    op_pushVal_char(m ? m->type->typeName() : "");
    return 1;
}

int fdb_F_symb_size(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    const Member* m = walkCurrent();
    op_pushVal_short(m ? fdbSmall(m->type->len) : 0);
    return 1;
}

int fdb_F_symb_value(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    const Member* m = walkCurrent();
    char* at = m && !noText(m->type->type) ? walkLocation() : nullptr;
    if (!at) {
        op_pushVal_char("");
        return 1;
    }
    Field value{at, m->type};
    op_pushVal_char(value.tmpChar(0));
    return 1;
}

int fdb_F_symb_name(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    const Member* m = walkCurrent();
    std::string name;
    if (m) {
        for (const WalkLevel& p : walkParents)
            name.append(p.table->members[p.index].name).append(".");
        name += m->name;
    }
    op_pushVal_char(name.c_str());
    return 1;
}

int fdb_F_data_value(int nargs) {
    builtinArgs(nargs, 1, "p_fdb", __LINE__);
    std::optional<Located> at = pLookup(fdbPopText());
    if (!at) {
        op_pushVal_char("<no data>");
        return 1;
    }
    if (noText(at->type->type)) {
        op_pushVal_char("");
        return 1;
    }
    if (!at->base) {
        fprintf(stderr, "Error: no scope:%8.8llx\n\r", static_cast<unsigned long long>(at->offset));
        op_pushVal_char("***");
        return 1;
    }
    Field value{at->base + at->offset, at->type};
    op_pushVal_char(value.tmpChar(0));
    return 1;
}

int fdb_F_data_debug(int nargs) {
    builtinArgs(nargs, 1, "p_fdb", __LINE__);
    std::optional<Located> at = pLookup(fdbPopText());
    if (!at) {
        fprintf(stderr, "Error: lookup\n\r");
        return 0;
    }
    if (!at->base) {
        fprintf(stderr, "Error: no scope:%8.8llx\n\r", static_cast<unsigned long long>(at->offset));
        return 0;
    }
    Field value{at->base + at->offset, at->type};
    value.debug();
    return 0;
}

/*
 * Keeps the program's globals as a list with the newest first, plus an index from name to Glob.
 * globInit first registers the runtime's exported INTEGER cells and then each usrData entry,
 * stopping at the first entry with a null name.
 */
#include "pcode/glob.h"

#include <cstdio>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "pcode/arena.h"
#include "pcode/usrtab.h"

Glob* Glob::first = nullptr;

namespace {

// A function-local static, so the map exists at its first use.
std::unordered_map<std::string_view, Glob*>& index() {
    static std::unordered_map<std::string_view, Glob*> map;
    return map;
}

// The run-time's exported globals: INTEGER cells over its own variables.
Field extData[] = {
    {reinterpret_cast<char*>(&status), &Field::FT_long},
    {const_cast<char*>(reinterpret_cast<volatile char*>(&int_flag)), &Field::FT_long},
    {const_cast<char*>(reinterpret_cast<volatile char*>(&quit_flag)), &Field::FT_long},
};
const char* const extNames[] = {"status", "int_flag", "quit_flag"};
static_assert(std::size(extData) == std::size(extNames));

}  // namespace

Glob* Glob::globAdd(const char* name, Field* cells) {
    Glob* g = pcNew<Glob>();
    g->name = name;
    g->cells = cells;
    g->next = first;
    first = g;
    // The key is a view of the caller's name, which must outlive the entry. Re-adding a name
    // replaces the indexed Glob, so lookup returns the newest.
    index()[name] = g;
    return g;
}

void Glob::globInit() {
    for (size_t i = 0; i < std::size(extNames); i++)
        globAdd(extNames[i], &extData[i]);
    for (UsrData* u = usrData; u->name; u++)
        globAdd(u->name, u->field);
}

Glob* Glob::globLookup(const char* name) {
    auto it = index().find(name);
    return it == index().end() ? nullptr : it->second;
}

void Glob::globDebug() {
    printf("Globals\n");
    for (Glob* g = first; g; g = g->next) {
        const Field& f = g->cells[0];
        Type t = f.type->type;
        // BYTE and TEXT fall inside the scalar range but print their type name rather than a
        // value.
        bool scalar = t <= TY_FLOAT || t == TY_DECIMAL || t == TY_MONEY;
        printf("\t%s\t%s\n", g->name,
               scalar && t != TY_BYTE && t != TY_TEXT ? f.tmpChar(0) : f.type->typeName());
    }
}

void Glob::reset() {
    first = nullptr;
    index().clear();
}

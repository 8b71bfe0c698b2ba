// The functions the adapter adds to SQLite on every connection: one table
// per module (the exact arithmetic, ixexact.h; the dates, ixdates.h). The
// registration and the arithmetic pass (ixarith.h) read these same tables,
// so that the pass knows each function that the connection has, what it
// gives, and which read floating decimal columns exactly.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sql/informix/ixarith.h"
#include "sql/sqltypes.h"

struct IxFunction {
    const char* name;
    int args;                                                // -1: any number
    void (*scalar)(sqlite3_context*, int, sqlite3_value**);  // null for an aggregate
    void (*step)(sqlite3_context*, int, sqlite3_value**);    // an aggregate's
    void (*final)(sqlite3_context*);
    bool deterministic;
    IxResult result;   // what it gives, as far as its name tells
    bool numericArgs;  // its arguments read floating decimal columns through dec_num
    // The DATE, DATETIME or INTERVAL it gives, from its arguments as the
    // statement writes them (the qualifier words the rewrite puts there);
    // type -1 when they do not tell. Null for the functions of other
    // results.
    SqlColType (*type)(const std::vector<std::string>& args);
};

std::span<const IxFunction> ixExactFunctions();
std::span<const IxFunction> ixDateFunctions();

// The function of that name (lower case) in the tables, null for another.
const IxFunction* ixFunction(const std::string& name);

// An argument written as an integer literal, with its sign: its value.
bool ixIntegerArgument(const std::string& arg, int32_t* out);

// Registers the functions of a table on a connection.
int ixRegisterFunctions(sqlite3* db, std::span<const IxFunction> table);

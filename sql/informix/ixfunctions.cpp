/*
 * Finds an added SQL function by name in the exact and date tables, reads integer literals given
 * as arguments, and registers a table's functions on a SQLite connection.
 */
#include "sql/informix/ixfunctions.h"

#include <cerrno>
#include <cstdlib>

const IxFunction* ixFunction(const std::string& name) {
    // The exact table is searched first, so a name found in both tables resolves to its exact
    // entry.
    for (std::span<const IxFunction> table : {ixExactFunctions(), ixDateFunctions()})
        for (const IxFunction& f : table)
            if (name == f.name)
                return &f;
    return nullptr;
}

bool ixIntegerArgument(const std::string& arg, int32_t* out) {
    size_t a = arg.find_first_not_of(' ');
    if (a == std::string::npos)
        return false;
    const char* p = arg.c_str() + a;
    char* end = nullptr;
    errno = 0;
    // A sign is taken and surrounding blanks are allowed: " -12 " gives -12, while "12x" or all
    // blanks give false.
    long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    for (; *end; end++)
        if (*end != ' ')
            return false;
    *out = static_cast<int32_t>(v);
    return true;
}

int ixRegisterFunctions(sqlite3* db, std::span<const IxFunction> table) {
    int rc = SQLITE_OK;
    for (const IxFunction& f : table) {
        int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        // Once a registration fails, the rest are skipped and that first error code is returned.
        if (rc == SQLITE_OK)
            rc = sqlite3_create_function(db, f.name, f.args, flags, nullptr, f.scalar, f.step,
                                         f.final);
    }
    return rc;
}

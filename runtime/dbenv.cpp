/*
 * Hands the database interface the process environment and forwards error texts and the trace
 * switch to the back-end's table, doing nothing while an entry is unset.
 */
#include "runtime/dbenv.h"

#include <cstdlib>
#include <cstring>
#include <string>

const char* dbGetenv(const char* name) { return std::getenv(name); }

int dbPutenv(const char* assignment) {
    const char* eq = std::strchr(assignment, '=');
    // An assignment with no "=" or with an empty name is refused with -1.
    if (!eq || eq == assignment)
        return -1;
    std::string name(assignment, eq - assignment);
    return setenv(name.c_str(), eq + 1, 1);
}

DbBackOps dbBackOps = {nullptr, nullptr, nullptr, nullptr};

const char* dbSqlMessage(int32_t code) {
    return dbBackOps.message ? dbBackOps.message(code) : nullptr;
}

void dbSetDebug(int level) {
    if (dbBackOps.setDebug)
        dbBackOps.setDebug(level);
}

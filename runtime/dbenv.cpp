#include "runtime/dbenv.h"

#include <cstdlib>
#include <cstring>
#include <string>

const char* dbGetenv(const char* name) { return std::getenv(name); }

int dbPutenv(const char* assignment) {
    const char* eq = std::strchr(assignment, '=');
    if (!eq || eq == assignment)
        return -1;
    std::string name(assignment, eq - assignment);
    return setenv(name.c_str(), eq + 1, 1);
}

DbTextOps dbTextOps = {nullptr, nullptr, nullptr};

const char* dbSqlMessage(int32_t code) {
    return dbTextOps.message ? dbTextOps.message(code) : nullptr;
}

void dbSetDebug(int level) {
    if (dbTextOps.setDebug)
        dbTextOps.setDebug(level);
}

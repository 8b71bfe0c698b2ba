#include "sql/sqlinit.h"

#include "pcode/glob.h"
#include "pcode/runner.h"
#include "runtime/dbenv.h"
#include "runtime/init.h"
#include "sql/sqlback.h"
#include "sql/sqlcursor.h"

namespace {

const char* sqlMessage(int code) { return SqlBack::getSqlMessage(code); }

void sqlDebug(int level) { SqlBack::debug = level; }

const char* sqlParameter() { return SqlBack::sqlMessage; }

}  // namespace

const DbBackOps sqlBackOps = {sqlMessage, sqlDebug, sqlParameter, nullptr};

// The end of the run: the connection is closed (an open transaction rolls
// back) and the cursor objects are destroyed. sqlca is kept as it was, for
// the error stop that may be printing its status next.
static void sqlAtExit() {
    Sqlca kept = sqlca;
    SqlBack::sqlexit();
    cursorReleaseAll();
    sqlca = kept;
}

void sqlMemInfo() {
    cursorReleaseAll();
    sqlCursorInfo();
}

void sqlInit() {
    static bool done = false;
    if (done)
        return;
    done = true;
    static Field cells[SQLCA_CELLS];
    for (int i = 0; i < SQLCA_CELLS; i++)
        cells[i] = {static_cast<char*>(rts_sqlca[i].address), rts_sqlca[i].type};
    Glob::globAdd("sqlca", cells);
    rtsAtExit(sqlAtExit);
}

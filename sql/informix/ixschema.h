// The schema statements the adapter carries out itself: ALTER TABLE by
// rebuilding the table, and the INDEX statements with the index names kept
// apart from the table names.
#pragma once

#include <sqlite3.h>

#include "sql/informix/ixdialect.h"

// Carries out an ALTER TABLE, CREATE INDEX or DROP INDEX statement on db:
// 0, or the error with sqlca set (nothing of the statement is kept).
int ixSchema(sqlite3* db, const IxStatement& s);

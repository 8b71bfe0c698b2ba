// The error numbers of the SQLite adapter and the map from SQLite's errors
// to the numbers 4GL programs test for.
#pragma once

#include <sqlite3.h>

#include "sql/sqlerrors.h"

constexpr int IX_ERR_DISK_FULL = -131;
constexpr int IX_ERR_SYNTAX = SQL_ERR_SYNTAX;
constexpr int IX_ERR_NO_TABLE = -206;
constexpr int IX_ERR_INTERRUPTED = -213;
constexpr int IX_ERR_NO_COLUMN = -217;
constexpr int IX_ERR_VALUE_COUNT = -236;
constexpr int IX_ERR_DUPLICATE = -239;
constexpr int IX_ERR_HOST_COUNT = -254;
constexpr int IX_ERR_NO_TRANSACTION = -255;
constexpr int IX_ERR_LOCKED = -263;
constexpr int IX_ERR_MANY_ROWS = -284;
constexpr int IX_ERR_TABLE_EXISTS = -310;
constexpr int IX_ERR_INDEX_EXISTS = -316;
constexpr int IX_ERR_COLUMN_TWICE = -328;
constexpr int IX_ERR_NO_DATABASE = -329;
constexpr int IX_ERR_CREATE_DATABASE = -330;
constexpr int IX_ERR_NOT_OPEN_DATABASE = -349;
constexpr int IX_ERR_NOT_NULL = -391;
constexpr int IX_ERR_CURSOR_NOT_OPEN = -400;
constexpr int IX_ERR_UNKNOWN_NAME = -404;
// The database ended the program's transaction on its own after an error.
constexpr int IX_ERR_WORK_LOST = -458;
constexpr int IX_ERR_CONSTRAINT = -530;
constexpr int IX_ERR_IN_TRANSACTION = -535;
constexpr int IX_ERR_REFERENCE = -691;
constexpr int IX_ERR_OTHER = -6370;
constexpr int IX_ERR_NOT_SCROLL = -6371;
constexpr int IX_ERR_CURRENT_OF = -6372;
constexpr int IX_ERR_DECLARE_KIND = -6373;
constexpr int IX_ERR_NOT_INSERT_CURSOR = -6374;
// The database file was moved or removed while it was open.
constexpr int IX_ERR_MOVED = -6375;
// The database file, or the directory it is in, cannot be written.
constexpr int IX_ERR_READ_ONLY = -6376;
// A DECIMAL or MONEY column that SQLite holds as floating point (declared
// without TEXT) cannot keep the value's digits.
constexpr int IX_ERR_FLOATING_COLUMN = -6380;

// Sets sqlca for an error rc of SQLite on db: the mapped number, the
// error parameter (a name, or SQLite's own text) in sqlerrm and, for an
// operating-system failure, its error number in sqlerrd[1]. Returns the
// number.
int ixSqliteError(sqlite3* db, int rc);
// Sets sqlca for an error of the adapter's own: code and parameter text.
int ixError(int code, const char* parameter);

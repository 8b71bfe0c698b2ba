// Status codes of the SQL run-time (message numbers); the database
// back-end's own codes are those of its adapter.
#pragma once

// OPEN of a cursor never declared or prepared; a LOAD statement that does
// not begin with INSERT INTO.
constexpr int SQL_ERR_UNDECLARED = -1;
// A statement text the database cannot read; the run-time's own use: a
// text that holds a NUL byte, which would end the statement there.
constexpr int SQL_ERR_SYNTAX = -201;
// The null back-end: no database interface in this runner.
constexpr int SQL_ERR_NODB = -1700;
// LOAD: the file does not open; UNLOAD: the file cannot be created or
// written; LOAD: a line whose field count differs from the column count
// (also an empty line) or that is longer than LOAD_LINE_MAX.
constexpr int SQL_ERR_LOAD_OPEN = -805;
constexpr int SQL_ERR_UNLOAD_CREATE = -806;
constexpr int SQL_ERR_LOAD_FIELDS = -846;
constexpr int SQL_ERR_LOAD_LONG = -847;
// A value that UNLOAD cannot write so that LOAD reads it back (a FLOAT
// infinity or NaN).
constexpr int SQL_ERR_UNLOAD_VALUE = -848;
// LOAD: a NUL byte in a value of a column other than BYTE and TEXT.
constexpr int SQL_ERR_LOAD_NUL = -849;
// LOAD and UNLOAD: a delimiter that LOAD reads as part of the format (a
// backslash, a newline).
constexpr int SQL_ERR_DELIMITER = -850;
// Fatal: a temporary file of a large object cannot be created; a described
// column of an unknown SQL type.
constexpr int SQL_ERR_TEMPFILE = -1355;
constexpr int SQL_ERR_SQLTYPE = -1600;
// The warning codes of the warning characters 1 to 5.
constexpr int SQL_WARN_FIRST = -1374;
// Environment set-up of the database back-end (fatal).
constexpr int SQL_ERR_REMOTE_USER = -6102;
constexpr int SQL_ERR_INFORMIXDIR = -6105;

// Longest logical LOAD line (continuation lines included).
constexpr long LOAD_LINE_MAX = 64L << 20;

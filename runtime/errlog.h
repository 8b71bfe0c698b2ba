// The error log of STARTLOG and ERRORLOG, and its entries for runtime
// errors.
#pragma once

// Messages of the error log.
constexpr int LOG_MSG_POSITION = -1310;  // "<module>.4gl" and line of an entry
constexpr int LOG_MSG_STAMP = -1311;     // date and time of an entry
constexpr int LOG_ERR_NOT_OPEN = -1340;  // ERRORLOG without STARTLOG
constexpr int LOG_ERR_OPEN = -1341;      // the log file cannot be opened
constexpr int LOG_ERR_WRITE = -1342;     // writing the log fails
// The SQL warnings that are logged only with "tovrun.warning.logfile".
constexpr int LOG_SQL_WARNING_FIRST = -1378;
constexpr int LOG_SQL_WARNING_LAST = -1374;

// Closes the open log, if any, and opens path for appending ("a+").
// 0, or -1341 when the file cannot be opened (no log is then open; the
// path becomes the detail of the error).
int startLog(const char* path);

// Writes the time stamp line, the text and a newline, and flushes.
// Without an open log: status -1340, exception class 4. A write that fails
// raises -1342.
void errorLog(const char* text);

// The entry for a runtime error at module/line: the time stamp, message
// -1310 with "<module>.4gl" and the line, then the status text. Nothing
// without a log, nor for the SQL warnings -1378..-1374 unless the resource
// "tovrun.warning.logfile" is set.
void rts_errLog(const char* module, int line);

// The builtins STARTLOG and ERRORLOG.
int startlog(int nargs);
int errorlog(int nargs);

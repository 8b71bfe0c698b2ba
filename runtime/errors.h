// Runtime errors of the runner: the error stop (message -1314 with the
// source file and line, then the text of the status, exit -1), runError,
// the internal-error routine that turns impossible states into runtime
// error -1910, and the text of the current status.
#pragma once

#include <cstdint>

constexpr int RTS_MSG_ERROR_AT = -1314;     // "<module>.4gl" and line of an error stop
constexpr int RTS_ERR_INTERNAL = -1910;     // an impossible state; the detail is file(line)
constexpr int RTS_MSG_CFUNC_ERROR = -1312;  // a C function's error stop, with its number

// Stops the program on a runtime error: rtsExit, the error-log entry,
// message -1314 with "<module>.4gl" and the line, the status text, exit -1.
[[noreturn]] void rts_errStop(const char* module, int line);

// When set (tests and the fuzzer), an error stop calls it first, with
// status set, instead of ending the process; it must not return (it
// throws).
extern void (*rtsErrStopTrap)(const char* module, int line);

// Sets status to code and stops at the current 4GL source line.
[[noreturn]] void runError(int code);

// The runner's internal-error routine (installed by rtsInit): the detail
// becomes "file(line)", status -1910, and the program stops at the current
// 4GL line.
[[noreturn]] void internalErrorProc(const char* file, int line);

// The text of the current status: "" for 0, else "FORMS statement error
// number %ld.\n" and the status's message formatted with the detail of the
// current error. Static result.
const char* getMessage();

// The detail of the current error (a name, a source position), the only
// argument a status text is formatted with. Copied; null clears it.
void rtsSetFormMsg(const char* text);
const char* rtsFormMsg();

// "<module>.4gl": the source file of a module (its extension replaced).
// Static result (that of File::alterExt).
const char* rtsSourceName(const char* module);

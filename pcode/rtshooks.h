// What the p-code machine needs from the runtime's start-up and error
// modules: the error stop, the error log and the exit. Declared here as the
// seam between the two; the runtime's modules define them.
#pragma once

// Ends the program on a runtime error at module.4gl, line: exit, error-log
// entry, message -1314 and the text of the current status, exit -1.
[[noreturn]] void rts_errStop(const char* module, int line);
// Sets status to code and stops at the current source line.
[[noreturn]] void runError(int code);
// Error-log entry for a runtime error (nothing without a log).
void rts_errLog(const char* module, int line);
// Closes the front end or terminal; runs once.
void rtsExit();
// The text that the current status's message is formatted with (the name
// of a builtin, a source position), until the next error.
void rtsSetFormMsg(const char* text);

// The state every floor of the run-time may raise into: the 4GL globals
// status, int_flag and quit_flag, the pending runtime exception and the
// interpreter's run flags. A failing builtin or operator raises an
// exception class and a status code and returns normally; before the next
// instruction the interpreter hands the pending exception to the WHENEVER
// rows in force in the running function.
#pragma once

#include <cstdint>

// The 4GL globals that the run-time itself reads and writes.
extern int32_t status;
extern volatile int32_t int_flag;
extern volatile int32_t quit_flag;

// Exception classes (bit values); 8 is handled like 4.
enum ExceptionClass {
    EXC_WARNING = 1,
    EXC_NOTFOUND = 2,
    EXC_ERROR = 4,
    EXC_ERROR8 = 8,
    EXC_EXPRESSION = 16,
    EXC_FATAL = 32,
};

// Class of the pending exception, 0 when none.
extern int exeptionClass;
// Code of a pending warning (a warning reaches status only when a
// WHENEVER WARNING row acts on it).
extern int32_t warning;

// The interpreter's run flags: while any is set it leaves its fast path
// before the next instruction.
extern uint8_t run;
constexpr uint8_t RUN_EXCEPTION = 1;  // an exception is pending
constexpr uint8_t RUN_STEP = 2;       // single step (the debugger)

// Raises an exception through rtsProgram.raise; empty, as the p-code
// machine's (rtsRaisePending).
void exeptionRaise(int cls, int code);
// The p-code machine's raise: records an exception unless one is already
// pending (the first raised between two instructions is the one handled).
// Classes other than 1 store code in status at once.
void rtsRaisePending(int cls, int code);
// Records class 32 and stores code in status without marking it pending.
void errRaise(int code);

// What runs the program: the start-up installs the p-code machine's
// routines, a translated program's entry (wen0) its own. file and line:
// the current 4GL source position, for error stops (without them "??" and
// 0). reportFunction: the function the report writer calls back, taken
// when a report starts (the current report function). raise: an
// exception raised on any floor (the machine's leaves it pending for its
// WHENEVER rows; a translated program has none and tests status itself).
using ProgramFunction = int (*)(int nargs);
struct ProgramOps {
    const char* (*file)();
    int (*line)();
    ProgramFunction (*reportFunction)();
    void (*raise)(int cls, int code);
};
extern ProgramOps rtsProgram;
const char* rtsSrcFile();
int rtsSrcLine();

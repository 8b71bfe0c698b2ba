/*
 * Holds the run-time's status globals and its raise paths. exeptionRaise hands an exception to the
 * installed raise routine, or else records it as pending, and the source-position queries fall
 * back when no routine is installed.
 */
#include "runtime/status.h"

int32_t status = 0;
volatile int32_t int_flag = 0;
volatile int32_t quit_flag = 0;

int exeptionClass = 0;
int32_t warning = 0;
uint8_t run = 0;

ProgramOps rtsProgram = {nullptr, nullptr, nullptr, nullptr};

const char* rtsSrcFile() { return rtsProgram.file ? rtsProgram.file() : "??"; }

int rtsSrcLine() { return rtsProgram.line ? rtsProgram.line() : 0; }

void exeptionRaise(int cls, int code) {
    if (rtsProgram.raise)
        rtsProgram.raise(cls, code);
    else
        rtsRaisePending(cls, code);
}

void rtsRaisePending(int cls, int code) {
    if (run & RUN_EXCEPTION)
        return;
    exeptionClass = cls;
    // For example, class 1 with code 5 sets warning to 5 and leaves status as it was.
    if (cls == EXC_WARNING)
        warning = code;
    else
        status = code;
    run |= RUN_EXCEPTION;
}

void errRaise(int code) {
    exeptionClass = EXC_FATAL;
    status = code;
}

// What the general builtins share: the argument-count check of the
// builtin convention int f(int nargs), and the raising of a failed call.
#pragma once

#include "foundation/msg.h"
#include "runtime/status.h"

// A builtin called with another count than it takes is an impossible
// state of the compiled program: the internal-error hook with the
// builtin's source name and line.
inline void builtinArgs(int nargs, int want, const char* source, int line) {
    if (nargs != want)
        msgInternalError(source, line);
}

// A nonzero result of the operation a builtin forwards to: stored in
// status and raised as an error; 0 leaves status alone.
inline void builtinRaise(int rc) {
    if (rc != 0) {
        status = rc;
        exeptionRaise(EXC_ERROR, rc);
    }
}

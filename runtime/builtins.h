// What the general builtins share: the argument-count check of the
// builtin convention int f(int nargs).
#pragma once

#include "foundation/msg.h"

// A builtin called with another count than it takes is an impossible
// state of the compiled program: the internal-error hook with the
// builtin's source name and line.
inline void builtinArgs(int nargs, int want, const char* source, int line) {
    if (nargs != want)
        msgInternalError(source, line);
}

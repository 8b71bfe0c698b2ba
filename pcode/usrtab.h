// The tables of a site's own C functions and C globals. The shipped runner
// has empty ones; a custom runner links its own definitions of both, which
// then replace this module of the link kit.
#pragma once

#include "operators/ext.h"
#include "pcode/glob.h"

extern const UsrFunction usrFunctions[];

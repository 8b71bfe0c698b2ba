// The tables of a site's own C functions and C globals. The shipped runner
// has empty ones; a custom runner links its own definition of either table
// or of both. Each empty default lives in an object file of its own
// (usrtab.cpp, usrdata.cpp), so the linker takes from the link kit only the
// ones the site leaves out.
#pragma once

#include "runtime/ext.h"

extern const UsrFunction usrFunctions[];
// The site's C globals; the shipped runner's table is empty (its first row
// has a null name).
extern UsrData usrData[];

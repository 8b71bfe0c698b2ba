// The runtime builtin table: every builtin that compiled 4GL code calls by
// name, with the argument and result counts the compiler relies on.
#pragma once

#include "runtime/ext.h"

constexpr int RTS_FUNCTION_COUNT = 256;

// The rows in their fixed order, then the null row that ends the table.
extern const UsrFunction rtsFunctions[RTS_FUNCTION_COUNT + 1];

// What the p-code machine uses of the runtime's start-up and error modules:
// the error stop, runError, the error detail, the error log and the exit.
#pragma once

#include "runtime/errlog.h"
#include "runtime/errors.h"
#include "runtime/init.h"

/*
 * Builds the operator table from TOV_OPERATORS, so each row sits at its p-code index, ended by a
 * null row.
 */
#include "operators/optable.h"

#include <iterator>

#include "operators/oparith.h"
#include "operators/opfor.h"
#include "operators/oplogic.h"
#include "operators/optext.h"

int rtsCarry = 0;

const OpRow opL[] = {
#define X(row, name, function, nOperands, fast) {name, function, nOperands, 0},
    TOV_OPERATORS(X)
#undef X
        {nullptr, nullptr, 0, 0},
};
static_assert(std::size(opL) == OPER_COUNT + 1, "34 rows and the end row");

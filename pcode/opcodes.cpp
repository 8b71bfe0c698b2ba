/*
 * Builds the opcode table from TOV_OPCODES, checked to hold exactly one row per opcode.
 */
#include "pcode/opcodes.h"

#include <iterator>

const OpcodeInfo opcodeTable[] = {
#define X(name, mnemonic, form, role) {mnemonic, form, role},
    TOV_OPCODES(X)
#undef X
};
static_assert(std::size(opcodeTable) == OPCODE_COUNT, "one row per opcode");

// The p-code instruction set: one opcode byte followed by its operands
// (little-endian). This is the one table of opcodes; the interpreter, the
// loader's code check, the instruction listing and the test assembler all
// read it.
#pragma once

#include <cstdint>

enum Opcode : uint8_t {
    OP_noOp = 0,
    OP_pushLoc8 = 1,
    OP_pushLoc16 = 2,
    OP_pushMod8 = 3,
    OP_pushMod16 = 4,
    OP_pushGlb8 = 5,
    OP_pushGlb16 = 6,
    OP_pushCon8 = 7,
    OP_pushCon16 = 8,
    OP_pushInt = 9,
    OP_pushNull = 10,
    OP_popArg = 11,
    OP_thru = 12,
    OP_genList8 = 13,
    OP_genList16 = 14,
    OP_assF = 15,
    OP_assR = 16,
    OP_load8 = 17,
    OP_load16 = 18,
    OP_call0_8 = 19,
    OP_call0_16 = 20,
    OP_call1_8 = 21,
    OP_call1_16 = 22,
    OP_callN8 = 23,
    OP_callN16 = 24,
    OP_callRep = 25,
    OP_oper = 26,
    OP_retAll8 = 27,
    OP_retAll16 = 28,
    OP_ret = 29,
    OP_goto8 = 30,
    OP_goto16 = 31,
    OP_jnz8 = 32,
    OP_jnz16 = 33,
    OP_jpz8 = 34,
    OP_jpz16 = 35,
    OP_jnc8 = 36,
    OP_jnc16 = 37,
    OP_jpc8 = 38,
    OP_jpc16 = 39,
    OP_jpe = 40,
    OP_extend = 41,
    OP_member8 = 42,
    OP_member16 = 43,
    OP_arrSub = 44,
    OP_strSub = 45,
    OP_strSub2 = 46,
    OP_strSubL = 47,
    OP_strSubL2 = 48,
    OP_repSetOp = 49,
    OP_breakpoint = 50,
};
constexpr int OPCODE_COUNT = 51;

// How the operand bytes of an instruction are encoded.
enum OperandForm : uint8_t {
    OF_none,     // no operand
    OF_u8,       // one unsigned byte
    OF_u16,      // one unsigned 16-bit word
    OF_s16,      // one signed 16-bit integer
    OF_s8jump,   // signed 8-bit jump offset
    OF_s16jump,  // signed 16-bit jump offset
    OF_u16u16,   // two unsigned 16-bit words
    OF_jpe,      // signed 16-bit value, then signed 16-bit jump offset
};

// What the (first) operand refers to; the loader checks each reference
// against the tables it indexes.
enum OperandRole : uint8_t {
    OR_none,    // a plain count or value
    OR_local,   // local variable cell
    OR_module,  // module-data cell
    OR_global,  // entry of the module's global reference table
    OR_const,   // constant of the module
    OR_call,    // call-table row
    OR_oper,    // operator-table row
    OR_jump,    // jump target
};

struct OpcodeInfo {
    const char* mnemonic;  // as the instruction listing prints it
    OperandForm form;
    OperandRole role;
};

extern const OpcodeInfo opcodeTable[OPCODE_COUNT];

// Bytes of operands that follow the opcode byte.
constexpr int operandSize(OperandForm f) {
    switch (f) {
        case OF_none:
            return 0;
        case OF_u8:
        case OF_s8jump:
            return 1;
        case OF_u16:
        case OF_s16:
        case OF_s16jump:
            return 2;
        case OF_u16u16:
        case OF_jpe:
            return 4;
    }
    return 0;
}

// Little-endian operand reads from the code bytes.
inline unsigned codeU16(const uint8_t* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
inline int codeS16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

// The first operand as an unsigned index (the table entry an OperandRole
// names), 0 without operands; o points just after the opcode byte.
inline unsigned operandIndex(OperandForm f, const uint8_t* o) {
    return f == OF_u8 ? o[0] : operandSize(f) >= 2 ? codeU16(o) : 0;
}
// The signed offset of a jump, counted from the end of its operands (for
// *jpe the second word).
inline int jumpOffset(OperandForm f, const uint8_t* o) {
    return f == OF_s8jump ? int8_t(o[0]) : f == OF_jpe ? codeS16(o + 2) : codeS16(o);
}

// The p-code instruction set: one opcode byte followed by its operands
// (little-endian). This is the one table of opcodes; the interpreter, the
// loader's code check, the instruction listing and the test assembler all
// read it.
#pragma once

#include <cstdint>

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

// The instruction set in opcode order: name (OP_<name>), mnemonic of the
// listing, operand form, operand role. Everything else is made from it.
#define TOV_OPCODES(X)                                     \
    X(noOp, "noOp", OF_none, OR_none)             /* 0 */  \
    X(pushLoc8, "pushLoc", OF_u8, OR_local)       /* 1 */  \
    X(pushLoc16, "pushLoc", OF_u16, OR_local)     /* 2 */  \
    X(pushMod8, "pushMod", OF_u8, OR_module)      /* 3 */  \
    X(pushMod16, "pushMod", OF_u16, OR_module)    /* 4 */  \
    X(pushGlb8, "pushGlb", OF_u8, OR_global)      /* 5 */  \
    X(pushGlb16, "pushGlb", OF_u16, OR_global)    /* 6 */  \
    X(pushCon8, "pushCon", OF_u8, OR_const)       /* 7 */  \
    X(pushCon16, "pushCon", OF_u16, OR_const)     /* 8 */  \
    X(pushInt, "pushInt", OF_s16, OR_none)        /* 9 */  \
    X(pushNull, "pushNull", OF_none, OR_none)     /* 10 */ \
    X(popArg, "popArg", OF_u16, OR_local)         /* 11 */ \
    X(thru, "thru", OF_u16u16, OR_none)           /* 12 */ \
    X(genList8, "genList", OF_u8, OR_none)        /* 13 */ \
    X(genList16, "genList", OF_u16, OR_none)      /* 14 */ \
    X(assF, "assF", OF_none, OR_none)             /* 15 */ \
    X(assR, "assR", OF_none, OR_none)             /* 16 */ \
    X(load8, "load", OF_u8, OR_none)              /* 17 */ \
    X(load16, "load", OF_u16, OR_none)            /* 18 */ \
    X(call0_8, "call0", OF_u8, OR_call)           /* 19 */ \
    X(call0_16, "call0", OF_u16, OR_call)         /* 20 */ \
    X(call1_8, "call1", OF_u8, OR_call)           /* 21 */ \
    X(call1_16, "call1", OF_u16, OR_call)         /* 22 */ \
    X(callN8, "callN", OF_u8, OR_call)            /* 23 */ \
    X(callN16, "callN", OF_u16, OR_call)          /* 24 */ \
    X(callRep, "callRep", OF_u16u16, OR_call)     /* 25 */ \
    X(oper, "oper", OF_u8, OR_oper)               /* 26 */ \
    X(retAll8, "retAll", OF_u8, OR_none)          /* 27 */ \
    X(retAll16, "retAll", OF_u16, OR_none)        /* 28 */ \
    X(ret, "ret", OF_none, OR_none)               /* 29 */ \
    X(goto8, "*goto", OF_s8jump, OR_jump)         /* 30 */ \
    X(goto16, "*goto", OF_s16jump, OR_jump)       /* 31 */ \
    X(jnz8, "*jnz", OF_s8jump, OR_jump)           /* 32 */ \
    X(jnz16, "*jnz", OF_s16jump, OR_jump)         /* 33 */ \
    X(jpz8, "*jpz", OF_s8jump, OR_jump)           /* 34 */ \
    X(jpz16, "*jpz", OF_s16jump, OR_jump)         /* 35 */ \
    X(jnc8, "*jnc", OF_s8jump, OR_jump)           /* 36 */ \
    X(jnc16, "*jnc", OF_s16jump, OR_jump)         /* 37 */ \
    X(jpc8, "*jpc", OF_s8jump, OR_jump)           /* 38 */ \
    X(jpc16, "*jpc", OF_s16jump, OR_jump)         /* 39 */ \
    X(jpe, "*jpe", OF_jpe, OR_jump)               /* 40 */ \
    X(extend, "extend", OF_none, OR_none)         /* 41 */ \
    X(member8, "member", OF_u8, OR_none)          /* 42 */ \
    X(member16, "member", OF_u16, OR_none)        /* 43 */ \
    X(arrSub, "arrSub", OF_none, OR_none)         /* 44 */ \
    X(strSub, "strSub", OF_none, OR_none)         /* 45 */ \
    X(strSub2, "strSub2", OF_none, OR_none)       /* 46 */ \
    X(strSubL, "strSubL", OF_none, OR_none)       /* 47 */ \
    X(strSubL2, "strSubL2", OF_none, OR_none)     /* 48 */ \
    X(repSetOp, "repSetOp", OF_none, OR_none)     /* 49 */ \
    X(breakpoint, "breakpoint", OF_none, OR_none) /* 50 */

enum Opcode : uint8_t {
#define X(name, mnemonic, form, role) OP_##name,
    TOV_OPCODES(X)
#undef X
};
#define X(name, mnemonic, form, role) +1
constexpr int OPCODE_COUNT = 0 TOV_OPCODES(X);
#undef X
// The opcode numbers are part of the p-code format.
static_assert(OPCODE_COUNT == 51 && OP_call0_8 == 19 && OP_oper == 26 && OP_jnz8 == 32 &&
              OP_jpc16 == 39 && OP_breakpoint == 50);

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

#include "pcode/opcodes.h"

#include <iterator>

const OpcodeInfo opcodeTable[] = {
    {"noOp", OF_none, OR_none},        // 0
    {"pushLoc", OF_u8, OR_local},      // 1
    {"pushLoc", OF_u16, OR_local},     // 2
    {"pushMod", OF_u8, OR_module},     // 3
    {"pushMod", OF_u16, OR_module},    // 4
    {"pushGlb", OF_u8, OR_global},     // 5
    {"pushGlb", OF_u16, OR_global},    // 6
    {"pushCon", OF_u8, OR_const},      // 7
    {"pushCon", OF_u16, OR_const},     // 8
    {"pushInt", OF_s16, OR_none},      // 9
    {"pushNull", OF_none, OR_none},    // 10
    {"popArg", OF_u16, OR_local},      // 11
    {"thru", OF_u16u16, OR_none},      // 12
    {"genList", OF_u8, OR_none},       // 13
    {"genList", OF_u16, OR_none},      // 14
    {"assF", OF_none, OR_none},        // 15
    {"assR", OF_none, OR_none},        // 16
    {"load", OF_u8, OR_none},          // 17
    {"load", OF_u16, OR_none},         // 18
    {"call0", OF_u8, OR_call},         // 19
    {"call0", OF_u16, OR_call},        // 20
    {"call1", OF_u8, OR_call},         // 21
    {"call1", OF_u16, OR_call},        // 22
    {"callN", OF_u8, OR_call},         // 23
    {"callN", OF_u16, OR_call},        // 24
    {"callRep", OF_u16u16, OR_call},   // 25
    {"oper", OF_u8, OR_oper},          // 26
    {"retAll", OF_u8, OR_none},        // 27
    {"retAll", OF_u16, OR_none},       // 28
    {"ret", OF_none, OR_none},         // 29
    {"*goto", OF_s8jump, OR_jump},     // 30
    {"*goto", OF_s16jump, OR_jump},    // 31
    {"*jnz", OF_s8jump, OR_jump},      // 32
    {"*jnz", OF_s16jump, OR_jump},     // 33
    {"*jpz", OF_s8jump, OR_jump},      // 34
    {"*jpz", OF_s16jump, OR_jump},     // 35
    {"*jnc", OF_s8jump, OR_jump},      // 36
    {"*jnc", OF_s16jump, OR_jump},     // 37
    {"*jpc", OF_s8jump, OR_jump},      // 38
    {"*jpc", OF_s16jump, OR_jump},     // 39
    {"*jpe", OF_jpe, OR_jump},         // 40
    {"extend", OF_none, OR_none},      // 41
    {"member", OF_u8, OR_none},        // 42
    {"member", OF_u16, OR_none},       // 43
    {"arrSub", OF_none, OR_none},      // 44
    {"strSub", OF_none, OR_none},      // 45
    {"strSub2", OF_none, OR_none},     // 46
    {"strSubL", OF_none, OR_none},     // 47
    {"strSubL2", OF_none, OR_none},    // 48
    {"repSetOp", OF_none, OR_none},    // 49
    {"breakpoint", OF_none, OR_none},  // 50
};
static_assert(std::size(opcodeTable) == OPCODE_COUNT, "one row per opcode");

// The arithmetic operators of 4GL expressions: + - * / over the type-pair
// cases, the integer forms the compiler uses for INTEGER expressions, MOD,
// ** and unary minus. Each pops its operands (the right one on top) and
// pushes one result.
#pragma once

void rts_Op2Pl();
void rts_Op2Mi();
void rts_Op2Mu();
void rts_Op2Di();
void rts_Op2IntPl();
void rts_Op2IntMi();
void rts_Op2IntMu();
void rts_Op2IntDi();
void rts_Op2Mo();
void rts_Op2Po();
void rts_Op1UMi();

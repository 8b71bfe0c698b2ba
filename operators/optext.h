// Text operators and builtins: CLIPPED, COLUMN, SPACES, USING, substrings
// as values and as assignment targets, UPSHIFT and DOWNSHIFT, assignment
// of a comma list, and screen-array references.
#pragma once

void rts_Op1Clipp();
void rts_Op1Column();
void rts_Op1Spaces();
void rts_Op2Using();
void rts_OpSubStr1();
void rts_OpSubStr2();
void rts_OpSubStr1Left();
void rts_OpSubStr2Left();

// Builtins (int f(int nargs)).
int downshift(int nargs);
int upshift(int nargs);
int rts_doCat(int nargs);
int rts_opScrArr(int nargs);

// The longest text SPACES makes.
constexpr int OP_SPACES_MAX = 65535;

// FOR loops and the small statement helpers: the loop start, the step
// operators that set rtsCarry (true when the loop ends), in-place
// increments and the discard of a value.
#pragma once

void rts_OpFor();
void rts_OpForStep();

// Builtins (int f(int nargs)).
int rts_forInit(int nargs);
int rts_incr1(int nargs);
int rts_incr2(int nargs);
int rts_OpPop(int nargs);

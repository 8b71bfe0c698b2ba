// Run-time support of 4GL programs translated to C: the process entry
// that replaces the runner's main, the ring of source positions of the
// active translated calls, and the exception entry without WHENEVER
// machinery (the translated code tests status itself).
//
// A translated function has the builtin form int f(int nargs); on entry it
// calls rts_debugFunction with its own address and source position, and
// op_functionEnd when it leaves. The program's entry is P_main.
#pragma once

// Frames kept; deeper nesting overwrites the oldest.
constexpr int WEN_FRAMES = 256;

extern "C" {
// The translated program's entry, defined by the program.
int P_main(int nargs);

// Entry of a translated function: the next frame gets {word, file, line}
// and function becomes the report callback. third is not used.
void rts_debugFunction(int (*function)(int), int word, int third, const char* file, int line);
// Exit of a translated function: back to the caller's frame.
void op_functionEnd(void);
// A translated call returned a wrong number of values: status -1320 and
// the error stop at the current frame's file and line.
void error1320(void);
}

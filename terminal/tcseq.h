// The two expansion languages of capability strings.
//
// tcExpand: the stack language of parameterised strings (attribute
// strings, repeat): backslash and caret escapes (tcescape.h), and percent
// codes that push parameters and constants, compute, test and write values
// (percentCode in tcseq.cpp). It has 26 persistent registers that keep
// their values between expansions.
//
// tcGoto: the termcap cursor-motion codes (cm and the other strings with
// one or two numeric arguments): a current parameter, starting at the
// first, that codes write and advance.
//
// Both write at most TC_SEQMAX bytes; what would go beyond is dropped.
// Parameter lists are arrays of 10 ints: element 0 is no parameter,
// elements 1-9 are the parameters 1-9 of the stack language.
#pragma once

constexpr int TC_SEQMAX = 1000;
constexpr int TC_STACKMAX = 32;  // deeper pushes are dropped; an empty pop gives 0

// Expands text with params (null: all 0) into out (TC_SEQMAX bytes);
// returns the length. Null text gives 0.
int tcExpand(const char* text, const int* params, char* out);

// Expands a cursor-motion string for (line, column) into out (TC_SEQMAX
// bytes); returns the length. Null cm gives 0.
int tcGoto(const char* cm, int line, int column, char* out);

// tcGoto with params[0] the line and params[1] the column, NUL-terminated
// in buffer (TC_SEQMAX + 1 bytes); returns buffer.
char* tparam1(const char* cm, char* buffer, const int* params);

// The persistent registers a-z, and a saved copy of them.
extern int glRegs[26];
extern int saveGlRegs[26];
void tcStoreZARegs();
void tcRestoreZARegs();

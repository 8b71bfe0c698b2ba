// The byte stream to the terminal: everything the terminal layer sends
// goes through tPutStr into one buffer that tcFlush writes to the standard
// output in one piece, so that a refresh costs one write and an idle
// terminal none. While a trial is set, bytes go into the caller's memory
// instead, to measure a sequence before sending it.
#pragma once

#include <cstdint>

// Writes len bytes of text (len 0: up to its NUL); null text writes
// nothing.
void tPutStr(const char* text, int len);
// One byte (the hot path of cell output).
void tPutChar(char c);
// Writes the buffered bytes to the standard output (stdio's own buffer
// first, so that the order holds). Write errors are ignored.
void tcFlush();
// Drops the buffered bytes (a terminal that is gone).
void tcDiscard();

// Trial: while set, bytes are appended at dst (at most cap kept) and
// counted in rLen; tcTrialEnd returns the count and ends the trial.
void tcTrialBegin(char* dst, int cap);
int tcTrialEnd();
extern int rLen;

// Bytes handed to the terminal since the start (written or buffered).
extern uint64_t tcBytesOut;

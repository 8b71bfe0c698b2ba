// Key decoding: the terminal's key sequences (function keys, cursor keys
// ...) as the termcap entry gives them become terminal key codes
// (terminal/keycodes.h); every other byte is returned as it is. The
// longest complete sequence wins, ties go to the earlier row, and a
// sequence that may go on waits half a second for its next byte. Bytes
// read beyond a key are pushed back and come as the next keys.
#pragma once

#include "terminal/keycodes.h"

struct KeyNames {
    int code;              // terminal key code
    const char* name;      // key name ("" for none)
    const char* terminfo;  // terminfo name ("" for none)
    const char* termcap;   // termcap name ("" for none)
    const char* builtin;   // built-in sequence, or null
    const char* sequence;  // the entry's sequence (termcap loader), or null
};

constexpr int KEYDEF_ROWS = 57;
extern KeyNames keyDef[KEYDEF_ROWS + 1];  // closing row with code 0

// The longest sequence that can take part (longer input never matches).
constexpr int KEY_SEQMAX = 64;

// Results of isPrefix.
enum KeyMatch { KM_NONE = 0, KM_PREFIX = 1, KM_FULL = 2, KM_FULL_PREFIX = 3 };

// Tests len input bytes against every sequence: KM_NONE no sequence starts
// with them or is contained at their start; KM_PREFIX they begin a longer
// sequence and none is complete in them; KM_FULL a sequence is complete at
// their start and no longer one could still match; KM_FULL_PREFIX both.
// For a complete match *out gets the code of the longest and keysused its
// length.
int isPrefix(const unsigned char* input, int len, int* out);
extern int keysused;

// The next key: a byte 0-255, a terminal key code, or -1 when the read was
// interrupted by a signal or ended (a first end of input). A second end of
// input in a row, or a read error, restores the terminal and ends the
// program (the terminal is gone).
int twInkey();
// 1 when the last -1 of twInkey came from a signal, 0 for an end of input.
extern int keyInterrupted;

// A source of key bytes: 1 and a byte, 0 when none comes (end of input,
// or nothing within waitMs), -1 when a signal broke the read; waitMs < 0
// waits for the first byte of a key as long as it takes.
using KeyRead = int (*)(void* ctx, unsigned char* byte, int waitMs);
// Why keyDecode returned -1. KEY_DROPPED: what was typed is no key: a
// whole control sequence (ESC [ ... and a final byte, ESC O and a byte)
// that names no key of the entry, or, on a UTF-8 terminal (t_utf8), a
// character beyond ISO 8859-1 or bytes that are no UTF-8; twInkey rings
// the bell and reads on.
enum KeyWhy { KEY_GOT = 0, KEY_END = 1, KEY_SIGNAL = 2, KEY_DROPPED = 3 };
// The decoding of twInkey over any source (pushed-back bytes first): the
// next key, or -1 with *why telling why none came. On a UTF-8 terminal a
// character typed comes as its ISO 8859-1 code (é as 233).
int keyDecode(KeyRead read, void* ctx, int* why);

// One byte: from the pushed-back bytes (1), else read from the terminal
// (the result of read).
int read_intern(unsigned char* buffer);
// Pushes count bytes back so that they are read again in their order;
// beyond the 1024 bytes of the buffer they are dropped.
void ungetkeys(const unsigned char* bytes, int count);
// Forgets pushed-back bytes and the end-of-input count (tests).
void keysReset();

// The half-second wait for the rest of a sequence, in milliseconds.
extern int keyWaitMs;

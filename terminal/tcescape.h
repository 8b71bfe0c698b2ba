// The escapes of capability strings: a "\" or "^" and what follows it,
// decoded to one byte. The termcap reader and the sequence language share
// the decoder; they differ in a few escapes, named by the dialect.
//
//                      termcap                      sequence
//   ^x                 x & 0x1F                     x & 0x1F, ^? is 127
//   \ and digits       up to 3 octal digits 0-7     up to 3 digits 0-9, base 8
//   \ and a letter     A B E F N R T V (any case)   E e b f n r t \ ' "
//   \ and another      that character               the "\", then the character
//                                                   read on as text
#pragma once

enum class TcDialect { termcap, sequence };

struct TcEscape {
    char byte;         // the decoded byte
    const char* next;  // where the text goes on
};

// Decodes the escape at p: a "\" or "^" with at least one character behind
// it before end.
TcEscape tcDecodeEscape(const char* p, const char* end, TcDialect dialect);

// The system's characters are ISO 8859-1, one byte each, in values,
// forms, messages and files. Terminals and editors today mostly work in
// UTF-8: there a character above 127 goes to the terminal as its UTF-8
// sequence and comes back from the keyboard as one, and a source saved by
// an editor may be UTF-8. This is the one UTF-8 encoder and decoder of the
// code base, with the rules for the terminal and for sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The UTF-8 sequence of the ISO 8859-1 character c (1 or 2 bytes) at out;
// its length.
int utf8Encode(unsigned char c, char* out);
// What a UTF-8 terminal is sent for the character c (at out; the length):
// its UTF-8 sequence, except the C1 controls 128-159, which such a
// terminal would obey as controls: they go as "?", one column as every
// other character.
int utf8TermEncode(unsigned char c, char* out);
// Appends the UTF-8 form of n ISO 8859-1 bytes to out.
void utf8FromLatin1(const char* text, size_t n, std::string& out);
// The character at the start of n bytes: the length of its sequence (1 to
// 4) with *cp set; 0 when the bytes are the valid beginning of a longer
// sequence; -1 when they are not UTF-8 (a stray byte, an overlong form, a
// surrogate, beyond U+10FFFF).
int utf8Decode(const unsigned char* s, size_t n, uint32_t* cp);

// True when the codeset of the user's locale (LC_ALL, LC_CTYPE, LANG) is
// UTF-8. Only read: the program's own locale stays as it is.
bool charsetLocaleIsUtf8();

// Whether text written to the stream f goes to a UTF-8 terminal: the
// user's locale is UTF-8 (read once per process) and f is a terminal.
// Asked once where a stream is set up and kept with it: a stream closed
// and another opened may come back at the same address and descriptor.
bool charsetToUtf8Terminal(FILE* f);
// Writes n bytes of text to the stream f: to a UTF-8 terminal (utf8Terminal,
// as charsetToUtf8Terminal gave it for f) each character above 127 goes as
// utf8TermEncode gives it; to anything else (files, pipes) the bytes go as
// they are. False when the stream failed.
bool charsetWrite(FILE* f, bool utf8Terminal, const char* text, size_t n);
// The same where f is the standard output or error, settled at their
// first such write (the run-time never points them elsewhere); another
// stream is asked each time.
bool charsetWrite(FILE* f, const char* text, size_t n);
bool charsetPuts(FILE* f, const char* text);
// The text as charsetWrite sends it to a stream: true with out holding it
// when it differs from the bytes given, else false (out untouched).
bool charsetTerminalText(bool utf8Terminal, const char* text, size_t n, std::string& out);

// What a source text (form, message source) holds.
enum CharsetSource {
    CS_AS_IS = 0,      // ASCII, or not UTF-8 (read as ISO 8859-1): unchanged
    CS_FROM_UTF8 = 1,  // UTF-8 with characters above 127: now ISO 8859-1
    CS_OUTSIDE = 2,    // UTF-8 with a character beyond ISO 8859-1
};
// Reads a source as its author saved it: a text that is valid UTF-8 and
// holds characters above 127 is converted in place to ISO 8859-1 (a
// leading byte-order mark dropped), so that one character is one byte
// again. A character beyond ISO 8859-1 leaves the text as it was and gives
// CS_OUTSIDE with its 1-based line and its code point.
CharsetSource charsetSourceToLatin1(std::string& text, int* line, uint32_t* cp);
// A code point as the compilers name it in their errors: "U+20AC".
std::string charsetCodePointName(uint32_t cp);

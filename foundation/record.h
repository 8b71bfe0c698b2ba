// Record lines: one record per text line, fields separated by "^", with
// "\" making the next character literal inside text fields; the format of
// compiled forms and schema files. Field letters and their arguments:
//   C  const char**  interned text; empty field reads as null
//   U  UniStr*       the same held in a UniStr
//   S  UniStr*       read only: outer double quotes dropped, inner ones
//                    become blanks, then as U
//   d  int32_t*      "%d"      h  int16_t*  "%hd"      u  uint16_t*  "%hu"
// A line with fewer fields than letters gives empty fields (null, 0) for
// the missing ones; extra fields are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "foundation/symbol.h"

// Longest record line read; a longer one is consumed and refused.
constexpr size_t RECORD_LINE_MAX = 1 << 20;

// One argument of xread or xwrite with the type it points to.
struct RecordArg {
    enum Type : uint8_t { Text, Uni, Int32, Int16, UInt16 };
    Type type;
    void* p;
};

inline RecordArg recordArg(const char** p) { return {RecordArg::Text, static_cast<void*>(p)}; }
inline RecordArg recordArg(UniStr* p) { return {RecordArg::Uni, p}; }
inline RecordArg recordArg(int32_t* p) { return {RecordArg::Int32, p}; }
inline RecordArg recordArg(int16_t* p) { return {RecordArg::Int16, p}; }
inline RecordArg recordArg(uint16_t* p) { return {RecordArg::UInt16, p}; }

// Reads one record: 1 when a line was read, 0 at end of file, -1 for a line
// longer than RECORD_LINE_MAX (consumed, the arguments untouched). A
// letter whose argument is null or of another type, and an unknown letter,
// are internal errors.
int xreadArgs(FILE* f, const char* fmt, const RecordArg* args, size_t nargs);
// Writes one record: 1, or 0 when the stream reports a write error.
int xwriteArgs(FILE* f, const char* fmt, const RecordArg* args, size_t nargs);

template <class... A>
int xread(FILE* f, const char* fmt, A... args) {
    RecordArg a[sizeof...(A) + 1] = {recordArg(args)...};
    return xreadArgs(f, fmt, a, sizeof...(A));
}

template <class... A>
int xwrite(FILE* f, const char* fmt, A... args) {
    RecordArg a[sizeof...(A) + 1] = {recordArg(args)...};
    return xwriteArgs(f, fmt, a, sizeof...(A));
}

// Splits a record line in place: the first call with the line, later ones
// with null; each returns the next field with its escapes resolved (an
// empty text at the end of the line, never null).
char* mystrtok(char* line);
// Writes a text with "\" before every "\" and "^".
void myfputs(const char* text, FILE* f);

// The pattern matcher behind MATCHES and LIKE, and the INCLUDE range test.
#pragma once

struct Field;

// 1 when the text matches the pattern, 0 otherwise (also for a null
// pointer). Trailing blanks of both are ignored; `one` matches one
// character, `many` any run, "[...]" a class; `escape` takes the next
// pattern character literally.
int matches(const char* pattern, const char* text, char escape, char one, char many);
// MATCHES ("?", "*") and LIKE ("_", "%"): 0 when the text matches, 1 when not.
int strmatch(const char* pattern, const char* text, char escape);
int strlike(const char* pattern, const char* text, char escape);

// 1 when the value is admitted by an INCLUDE list: items separated by "|",
// "low:high" ranges, "\" quoting the next character; an empty item admits
// NULL.
int testRange(const Field& value, const char* range);

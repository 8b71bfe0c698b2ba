// A field of a LOAD line stored into its column's value: the bytes of BYTE
// (pairs of hexadecimal digits) and TEXT values kept whole, NUL bytes
// included; a NUL byte in a value of any other column refused.
#pragma once

#include <cstddef>

struct Field;

// Assigns the field (size bytes at text, a NUL after them) to the column
// value; 0, FIELD_ERR_NOT_NUMBER for a BYTE text that is not pairs of
// hexadecimal digits, SQL_ERR_LOAD_NUL, or the conversion error.
int loadValue(Field& value, const char* text, size_t size);

/*
 * Stores one field of a LOAD line into a column value. BYTE text is decoded from pairs of
 * hexadecimal digits and, like TEXT, handed whole to the value's locator. Every other type goes
 * through the character conversion, but only once the field is known to hold no NUL byte.
 */
#include "sql/sqlloadvalue.h"

#include <cstring>
#include <vector>

#include "sql/sqlback.h"
#include "sql/sqlerrors.h"
#include "values/field.h"

namespace {

// Accepts upper and lower case digits; -1 for any other character.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

int loadValue(Field& value, const char* text, size_t size) {
    Type t = value.type->type;
    if (t == TY_BYTE) {
        // An odd size is refused before decoding, so text[2 * i + 1] stays inside size; for
        // example "0aFF" (size 4) gives the bytes 0x0a and 0xff.
        if (size % 2 != 0)
            return FIELD_ERR_NOT_NUMBER;
        std::vector<char> bytes(size / 2);
        for (size_t i = 0; i < bytes.size(); i++) {
            int high = hexValue(text[2 * i]), low = hexValue(text[2 * i + 1]);
            if (high < 0 || low < 0)
                return FIELD_ERR_NOT_NUMBER;
            bytes[i] = static_cast<char>(high << 4 | low);
        }
        return value.d_Locator()->locAssignBytes(bytes.data(), bytes.size());
    }
    if (t == TY_TEXT)
        return value.d_Locator()->locAssignBytes(text, size);
    // strlen stops at the first NUL, so a shorter count means an embedded NUL that the conversion
    // would cut off.
    if (std::strlen(text) != size)
        return SQL_ERR_LOAD_NUL;
    return value.assignChar(text, 1);
}

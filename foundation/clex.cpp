/*
 * Builds a case-blind lookup from upper-case reserved-word names to their table rows, and maps
 * identifier text to a reserved token or the identifier token.
 */
#include "foundation/clex.h"

#include <cctype>
#include <cstring>

ReservedWords::ReservedWords(const CLex::Reserved* table, short identToken) : ident(identToken) {
    for (const CLex::Reserved* r = table; r->token != 0; r++)
        names.insert(r->name, const_cast<CLex::Reserved*>(r));
}

short ReservedWords::classify(const char* text) const {
    size_t n = strlen(text);
    // Longer texts cannot be reserved and would not fit in upper.
    if (n > NAME_LIMIT)
        return ident;
    char upper[NAME_LIMIT + 1];
    for (size_t i = 0; i < n; i++)
        upper[i] = static_cast<char>(toupper(static_cast<unsigned char>(text[i])));
    upper[n] = '\0';
    auto* row = static_cast<const CLex::Reserved*>(names.get(upper));
    return row != nullptr ? row->token : ident;
}

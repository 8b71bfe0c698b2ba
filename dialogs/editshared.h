// What the files of the field editor share: the edits of the shared
// buffer at the cursor, a field's case for a typed key and for its status,
// and the VERIFY field waiting for its second entry. Every helper keeps eBuff
// NUL-terminated within its capacity.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "dialogs/edit.h"
#include "forms/form.h"

// The VERIFY field whose second entry is awaited; cleared by the editor's
// destruction, so that a later editor at the same address is never taken
// for it.
extern Edit* editVerifyPending;

// The helpers live in a namespace of their own: their names are common,
// and an ordinary function of the same name elsewhere would otherwise
// take their place at link time without a word.
namespace editbuf {

// Stores a character at p; at or past the text end the text ends after
// it.
inline void putAt(int p, char c) {
    bool atEnd = p >= eLen();
    eBuff[p] = c;
    if (atEnd)
        eBuff[p + 1] = '\0';
}

// Shifts the text from the cursor one place right; the byte at the
// capacity is lost.
inline void shiftRight() {
    int len = eLen();
    if (eCol >= len)
        return;
    int end = std::min(len, eBuffSize - 1);
    std::memmove(eBuff + eCol + 1, eBuff + eCol, static_cast<size_t>(end - eCol));
    eBuff[end + 1] = '\0';
}

inline void backOverFillers() {
    while (eCol > 0 && eBuff[eCol] == EDIT_FILLER)
        eCol--;
}

inline void setText(const std::string& text) {
    int n = std::min(static_cast<int>(text.size()), eBuffSize);
    std::memcpy(eBuff, text.data(), static_cast<size_t>(n));
    eBuff[n] = '\0';
}

// A typed key in the case its field asks for (UPSHIFT, DOWNSHIFT).
inline int shiftedKey(const ScreenField& sf, int key) {
    if (sf.flags & SF_UPSHIFT)
        return std::toupper(key);
    if (sf.flags & SF_DOWNSHIFT)
        return std::tolower(key);
    return key;
}

// The status letter of a field's case: "D" (DOWNSHIFT), "U" (UPSHIFT) or a
// blank.
inline char shiftLetter(const ScreenField& sf) {
    return (sf.flags & SF_DOWNSHIFT) ? 'D' : (sf.flags & SF_UPSHIFT) ? 'U' : ' ';
}

}  // namespace editbuf

/*
 * Keeps one heap copy of each distinct text in a process-wide hash table that the first uniqueStr
 * call creates, with each copy serving as both key and value. Each new copy raises the text count
 * and the byte total. first and next walk the table, and InternedText's helpers read the shared
 * pointer.
 */
#include "foundation/symbol.h"

#include <cstdio>
#include <cstring>

#include "foundation/hash.h"
#include "foundation/msg.h"

uint32_t CSymbol::allocC = 0;
uint32_t CSymbol::allocSize = 0;

// The process-wide symbol table, created on first use; keys and values are
// both the stored copy of each text.
static CHashBase* symbols = nullptr;

const char* CSymbol::uniqueStr(const char* t) {
    if (t == nullptr)
        return nullptr;
    if (symbols == nullptr)
        symbols = new CHashBase;
    // When the table already holds t, its stored copy is returned and nothing is allocated or
    // counted.
    const char* stored = static_cast<const char*>(symbols->get(t));
    if (stored != nullptr)
        return stored;
    // n includes the NUL, so interning "abc" adds 4 to allocSize.
    size_t n = strlen(t) + 1;
    char* copy = new char[n];
    memcpy(copy, t, n);
    symbols->insert(copy, copy);
    allocC++;
    allocSize += static_cast<uint32_t>(n);
    return copy;
}

// Null until some uniqueStr call has created the table.
const char** CSymbol::first() { return symbols != nullptr ? symbols->first() : nullptr; }

void CSymbol::next(const char**& slot) {
    if (symbols != nullptr)
        symbols->next(slot);
    else
        slot = nullptr;
}

int InternedText::len() const { return text != nullptr ? static_cast<int>(strlen(text)) : 0; }

void InternedText::getBuffer(char* out, size_t size) const {
    if (text != nullptr && out != nullptr && size > 0)
        snprintf(out, size, "%s", text);
}

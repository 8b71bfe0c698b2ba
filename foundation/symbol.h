// Interned texts: one stored copy per distinct text, so that equal texts
// are the same pointer. Interned texts are never freed.
#pragma once

#include <cstddef>
#include <cstdint>

class CSymbol {
public:
    const char* text = nullptr;

    static uint32_t allocC;     // texts stored
    static uint32_t allocSize;  // bytes stored, NULs included

    CSymbol() = default;
    CSymbol(const char* t) : text(uniqueStr(t)) {}
    CSymbol& operator=(const char* t) {
        text = uniqueStr(t);
        return *this;
    }

    // The interned copy of t (null for null).
    static const char* uniqueStr(const char* t);
    // Iteration over all interned texts in table order; null at the end or
    // when nothing was interned yet.
    static const char** first();
    static void next(const char**& slot);
};

// One pointer to an interned text, or null. Copies share the pointer; two
// values are equal exactly when their pointers are.
class InternedText {
public:
    const char* text = nullptr;

    InternedText() = default;
    InternedText(const char* t) : text(CSymbol::uniqueStr(t)) {}

    const char* get() const { return text; }
    bool isNull() const { return text == nullptr; }
    // Length of the text, 0 for null.
    int len() const;
    // Copies the text into out (at most size bytes with the NUL); nothing
    // for null.
    void getBuffer(char* out, size_t size) const;
};

// Names of program objects: databases, tables, columns, fields, windows.
class Ident : public InternedText {
public:
    Ident() = default;
    Ident(const char* t) : InternedText(t) {}
    bool operator==(const Ident& o) const { return text == o.text; }
};

// Texts read from files: record lines, resources.
class UniStr : public InternedText {
public:
    UniStr() = default;
    UniStr(const char* t) : InternedText(t) {}
    bool operator==(const UniStr& o) const { return text == o.text; }
};

static_assert(sizeof(Ident) == sizeof(void*) && sizeof(UniStr) == sizeof(void*));

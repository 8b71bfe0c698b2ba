// Owning text classes and helpers for the blank-padded texts of CHAR values.
#pragma once

#include <cstddef>

// A text with its own array. An empty Buffer points at a shared static
// empty text with capacity 0.
class Buffer {
public:
    char* text;
    int size;  // capacity of text in bytes

    Buffer();
    Buffer(const Buffer& o);
    ~Buffer();
    // Copies t (null counts as empty); a new array of length + 11 bytes is
    // taken when length + 1 is not below the capacity.
    Buffer& operator=(const char* t);
    Buffer& operator=(const Buffer& o);

    int len() const;
    // Removes trailing blanks in place.
    void clipp();
    bool operator==(const Buffer& o) const;
    bool operator!=(const Buffer& o) const;
    bool operator!=(const char* t) const;  // null counts as empty
};

// A growing text; without text (null) its length is 0.
class DynStr {
public:
    char* text = nullptr;
    int size = 0;  // capacity of text in bytes

    DynStr() = default;
    DynStr(const DynStr&) = delete;
    DynStr& operator=(const DynStr&) = delete;
    ~DynStr();

    // At least n bytes of capacity; the text becomes empty.
    void setSize(int n);
    // Copies t; null only empties an existing text.
    void set(const char* t);
    void cat(const char* t);
    void cat(char c);
    // Appends t between double quotes, its double quotes doubled.
    void catS(const char* t);
    int len() const;
};

// Removes trailing blanks in place; returns the new length.
int stringClipp(char* text);
// The length without trailing blanks.
int stringLengthClipped(const char* text);

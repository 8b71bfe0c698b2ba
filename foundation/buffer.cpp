/*
 * Implements Buffer, an owning text that starts at a shared static empty array, and DynStr, a
 * growing text that may have no array at all, plus the blank-clipping helpers. When the source
 * text lies inside their own array, both classes move it in place or copy it out first, so that
 * assignments and appends from their own text survive a reallocation.
 */
#include "foundation/buffer.h"

#include <cstring>

// Never written: its capacity of 0 makes the first assignment allocate, and the destructor and
// clipp skip it.
static char sharedEmpty[1] = "";

Buffer::Buffer() : text(sharedEmpty), size(0) {}

Buffer::Buffer(const Buffer& o) : Buffer() { *this = o.text; }

Buffer::~Buffer() {
    if (text != sharedEmpty)
        delete[] text;
}

Buffer& Buffer::operator=(const char* t) {
    if (t == nullptr)
        t = "";
    if (t == text)
        return *this;
    // The length stays unsigned: an int would let a negative length reach
    // the copy as a huge bound.
    size_t n = strlen(t);
    // Example: an empty Buffer given "abc" takes 14 bytes; a later 11-character text (12 < 14) is
    // moved in place; a 13-character one (14 >= 14) takes a new 24-byte array.
    if (n + 1 >= static_cast<size_t>(size)) {
        char* fresh = new char[n + 11];
        memcpy(fresh, t, n + 1);  // t may lie in the old array
        if (text != sharedEmpty)
            delete[] text;
        text = fresh;
        size = static_cast<int>(n + 11);
    } else {
        memmove(text, t, n + 1);
    }
    return *this;
}

Buffer& Buffer::operator=(const Buffer& o) { return *this = o.text; }

int Buffer::len() const { return static_cast<int>(strlen(text)); }

void Buffer::clipp() {
    if (text != sharedEmpty)
        stringClipp(text);
}

bool Buffer::operator==(const Buffer& o) const { return strcmp(text, o.text) == 0; }

bool Buffer::operator!=(const Buffer& o) const { return strcmp(text, o.text) != 0; }

bool Buffer::operator!=(const char* t) const { return strcmp(text, t != nullptr ? t : "") != 0; }

DynStr::~DynStr() { delete[] text; }

int DynStr::len() const { return text != nullptr ? static_cast<int>(strlen(text)) : 0; }

// Makes room for capacity bytes keeping the text.
static void regrow(DynStr& d, int capacity) {
    // capacity must exceed the current length; a null text copies nothing and leaves an empty
    // text.
    char* fresh = new char[capacity];
    int n = d.len();
    if (n > 0)
        memcpy(fresh, d.text, static_cast<size_t>(n));
    fresh[n] = '\0';
    delete[] d.text;
    d.text = fresh;
    d.size = capacity;
}

void DynStr::setSize(int n) {
    // The array never shrinks: a large enough one is kept, but its content is dropped either way.
    if (size < n || text == nullptr) {
        delete[] text;
        size = n > 1 ? n : 1;
        text = new char[size];
    }
    text[0] = '\0';
}

void DynStr::set(const char* t) {
    if (t == nullptr) {
        if (text != nullptr)
            text[0] = '\0';
        return;
    }
    int n = static_cast<int>(strlen(t));
    // Its own text already fits, so it is moved down without setSize, which could free it.
    if (t >= text && t < text + size) {  // a part of the own text
        memmove(text, t, static_cast<size_t>(n) + 1);
        return;
    }
    setSize(n + 1);
    memcpy(text, t, static_cast<size_t>(n) + 1);
}

void DynStr::cat(const char* t) {
    if (t == nullptr)
        return;
    int old = len();
    int n = static_cast<int>(strlen(t));
    if (size < old + n + 1) {
        // regrow would free t along with the old array, so t is copied out first and the recursive
        // call grows the array. Example: "ab" in 3 bytes plus "cd" grows to 25 bytes.
        if (text != nullptr && t >= text && t < text + size) {
            DynStr copy;
            copy.set(t);
            cat(copy.text);
            return;
        }
        regrow(*this, old + n + 21);
    }
    memcpy(text + old, t, static_cast<size_t>(n) + 1);
}

void DynStr::cat(char c) {
    int old = len();
    if (size < old + 2)
        regrow(*this, old + 20);
    text[old] = c;
    text[old + 1] = '\0';
}

void DynStr::catS(const char* t) {
    if (t == nullptr)
        t = "";
    int old = len();
    int added = static_cast<int>(strlen(t));
    // Room for every character doubled, two quotes and the terminator: a"b becomes "a""b".
    if (size < old + 2 * added + 3) {
        if (text != nullptr && t >= text && t < text + size) {
            DynStr copy;
            copy.set(t);
            catS(copy.text);
            return;
        }
        regrow(*this, old + 2 * added + 23);
    }
    char* p = text + old;
    *p++ = '"';
    for (const char* q = t; *q != '\0'; q++) {
        if (*q == '"')
            *p++ = '"';
        *p++ = *q;
    }
    *p++ = '"';
    *p = '\0';
}

int stringLengthClipped(const char* text) {
    if (text == nullptr)
        return 0;
    int n = static_cast<int>(strlen(text));
    // Only blanks are clipped; tabs and other white space stay.
    while (n > 0 && text[n - 1] == ' ')
        n--;
    return n;
}

int stringClipp(char* text) {
    int n = stringLengthClipped(text);
    if (text != nullptr)
        text[n] = '\0';
    return n;
}

// Concat: turns a list of values into one line of text the way DISPLAY,
// MESSAGE, ERROR and PRINT show them: texts at their width, numbers
// right-aligned in their display width, COLUMN positions.
#pragma once

struct Field;

class Concat {
public:
    enum : int {
        CC_CLIP = 1,   // skip NULL values and clip numbers
        CC_FIXED = 2,  // the capacity does not grow for values
    };
    // Spare bytes beyond the capacity (and its NUL slot).
    static constexpr int SPARE = 2048;
    // The farthest column that COLUMN pads to (a Column value holds any
    // 32-bit number).
    static constexpr int MAX_COLUMN = 65535;

    int flags;
    int capacity;   // characters
    int length;     // characters in use
    char* buffer;   // always NUL-terminated; at least capacity + SPARE + 1 bytes
    int allocated;  // bytes of buffer

    explicit Concat(int clip = 0, int capacity = 0);
    ~Concat();
    Concat(const Concat&) = delete;
    Concat& operator=(const Concat&) = delete;

    void ccInit();
    // Grows the capacity to n (never shrinks).
    void setSize(int n);
    void ccConcat(const char* text);
    void ccConcat(const Field* value);
    // Writes a number at the end: clipped and left-aligned with CC_CLIP,
    // else right-aligned in `width`. Returns the characters written.
    int putField(int width, const Field* value);
    // Pads the current line with blanks up to column - 1 characters.
    void setColumn(int column);
    const char* text() const { return buffer; }
};

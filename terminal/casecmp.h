// Comparison of texts without regard to case, through the C library's
// lower-case mapping of the current locale. A null text compares as the
// empty text.
#pragma once

class Util {
public:
    // 0 for equal texts (and for the same pointer); otherwise the
    // difference of the first differing lower-cased bytes (the end of a
    // text counts as 0).
    static int strcasecmp(const char* a, const char* b);
    // The same over at most n bytes; 0 when n <= 0.
    static int strncasecmp(const char* a, const char* b, int n);
};

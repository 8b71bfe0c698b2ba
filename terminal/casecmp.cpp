#include "terminal/casecmp.h"

#include <cctype>

// Bytes go to tolower as unsigned char: a plain char above 127 is negative
// and undefined there.
static int lower(const char* p) { return std::tolower(static_cast<unsigned char>(*p)); }

int Util::strncasecmp(const char* a, const char* b, int n) {
    if (a == b || n <= 0)
        return 0;
    if (!a)
        a = "";
    if (!b)
        b = "";
    for (int i = 0; i < n; i++, a++, b++) {
        int d = lower(a) - lower(b);
        if (d != 0 || *a == '\0')
            return d;
    }
    return 0;
}

int Util::strcasecmp(const char* a, const char* b) {
    if (a == b)
        return 0;
    if (!a)
        a = "";
    if (!b)
        b = "";
    for (;; a++, b++) {
        int d = lower(a) - lower(b);
        if (d != 0 || *a == '\0')
            return d;
    }
}

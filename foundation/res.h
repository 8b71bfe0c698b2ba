// Resources: the runner's configuration, dotted keys with text or integer
// values read from resource files. Later files override earlier ones key by
// key. Programs that load no file find nothing.
#pragma once

#include <cstddef>
#include <string>

// The resource-file scanner: of the rules that match at a point the
// longest match wins (a key's trailing blanks and "=" count towards its
// length), of equally long ones the earlier rule:
//   1 "#" up to and with a newline: comment
//   2 key chars [A-Za-z0-9._-]+ followed by blanks, tabs, CRs, newlines and
//     "=": the key (without what follows) becomes the current key
//   3 a double-quoted text (newlines included, no escapes): value
//   4 digits: value      5 "-" and digits: value
//   6 "=", 7 white space, 8 any other character: ignored
// The current key lives across files, so it is kept by the caller.
class ResScanner {
public:
    using Store = void (*)(const std::string& key, const char* value, size_t len, void* ctx);

    std::string currentKey;
    Store store;
    void* ctx;

    ResScanner(Store s, void* c) : store(s), ctx(c) {}
    void scan(const char* text, size_t len);
};

// Largest resource file read (a regular file, File::openRegular).
constexpr long long RES_MAX_FILE = 256LL << 20;

class Res {
public:
    // Scans one file into the table: 0, or -1 when it cannot be read (errno
    // tells why; EINVAL or EISDIR: not a regular file, EFBIG: larger than
    // RES_MAX_FILE). The int argument has no effect.
    static int resLoad(const char* path, int flags = 0);
    // Scans a text as if it were the next file.
    static void resLoadText(const char* text, size_t len);
    // Value of the key (exact, case-sensitive); null when absent.
    static const char* resGet(const char* key);
    // The value as a base-10 number; 0 when absent.
    static int resGetNum(const char* key);
    // Iteration over all keys in table slot order; null at the end and when
    // nothing was loaded. The value of a slot: resGet(*slot).
    static const char** first();
    static void next(const char**& slot);
};

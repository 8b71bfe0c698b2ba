/*
 * Loads resource files into one global table of interned keys and values. resLoad reads a whole
 * file and resLoadText passes it to a single ResScanner made at the first load. The scanner calls
 * storeResource for each value with the current key, so a later value for a key replaces the
 * earlier one. Because the scanner lives on, a key set at the end of one file still applies to
 * values at the start of the next. Lookups before any load give null or 0.
 */
#include "foundation/res.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/file.h"
#include "foundation/hash.h"
#include "foundation/symbol.h"

static bool isKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

static bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Each position is looked at a bounded number of times: a run of key
// characters that is no key is known to be none for every suffix too, and
// the last newline and the last double quote decide at once whether a
// comment or a quoted text can close.
void ResScanner::scan(const char* text, size_t len) {
    // This pre-pass finds the last newline and the last quote. A "#" after the last newline, or a
    // quote after the last quote, cannot close, so it is skipped as a single character.
    const char* end = text + len;
    const char* lastNewline = nullptr;
    const char* lastQuote = nullptr;
    for (const char* q = text; q < end; q++) {
        if (*q == '\n')
            lastNewline = q;
        else if (*q == '"')
            lastQuote = q;
    }
    const char* noKeyUntil = text;
    const char* p = text;
    while (p < end) {
        char c = *p;
        // In "a.b = 5" the run "a.b" becomes the current key. In "x 12" the run "x" is no key, so
        // noKeyUntil stops its suffixes from being retried; the "12" is then stored as a value.
        if (isKeyChar(c) && p >= noKeyUntil) {
            const char* r = p;
            while (r < end && isKeyChar(*r))
                r++;
            const char* q = r;
            while (q < end && isBlank(*q))
                q++;
            if (q < end && *q == '=') {
                currentKey.assign(p, static_cast<size_t>(r - p));
                p = r;  // the blanks and "=" are scanned again and ignored
                continue;
            }
            noKeyUntil = r;
        }
        if (c == '#' && lastNewline != nullptr && p < lastNewline) {
            // memchr cannot fail here, because p < lastNewline guarantees a newline ahead.
            p = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p))) + 1;
        } else if (c == '"' && lastQuote != nullptr && p < lastQuote) {
            // A closing quote exists because p < lastQuote. The value may be empty or span lines.
            const char* close =
                static_cast<const char*>(memchr(p + 1, '"', static_cast<size_t>(end - p - 1)));
            store(currentKey, p + 1, static_cast<size_t>(close - p - 1), ctx);
            p = close + 1;
        } else if (isDigit(c) || c == '-') {
            const char* r = p + 1;
            while (r < end && isDigit(*r))
                r++;
            store(currentKey, p, static_cast<size_t>(r - p), ctx);
            p = r;
        } else {
            p++;
        }
    }
}

// The resource table, created by the first load; keys and values interned.
static CHashBase* resources = nullptr;
static ResScanner* scanner = nullptr;

// The value is copied into a string only to give it a terminator before interning; set replaces
// any earlier value of the key.
static void storeResource(const std::string& key, const char* value, size_t len, void*) {
    std::string v(value, len);
    resources->set(CSymbol::uniqueStr(key.c_str()),
                   const_cast<char*>(CSymbol::uniqueStr(v.c_str())));
}

void Res::resLoadText(const char* text, size_t len) {
    if (resources == nullptr) {
        resources = new CHashBase;
        scanner = new ResScanner(storeResource, nullptr);
    }
    scanner->scan(text, len);
}

int Res::resLoad(const char* path, int) {
    std::string text;
    if (File::readWhole(path, RES_MAX_FILE, text) != 0)
        return -1;
    resLoadText(text.data(), text.size());
    return 0;
}

const char* Res::resGet(const char* key) {
    if (resources == nullptr)
        return nullptr;
    return static_cast<const char*>(resources->get(key));
}

int Res::resGetNum(const char* key) {
    const char* v = resGet(key);
    if (v == nullptr)
        return 0;
    errno = 0;
    // Only the leading digits count: "12abc" gives 12 and "abc" gives 0.
    long n = strtol(v, nullptr, 10);
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}

const char** Res::first() { return resources != nullptr ? resources->first() : nullptr; }

void Res::next(const char**& slot) {
    if (resources != nullptr)
        resources->next(slot);
    else
        slot = nullptr;
}

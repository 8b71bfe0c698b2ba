// MATCHES and LIKE patterns.
//
// Every pattern element other than `many` consumes exactly one text
// character, so one backtracking point (the latest `many`) suffices: when an
// element fails, the text position after that `many` moves on by one and
// the rest of the pattern is tried again. That keeps the match within
// pattern length x text length steps, whatever the pattern.
#include "values/matches.h"

#include <string>

#include "foundation/buffer.h"
#include "values/field.h"

namespace {

enum ElemKind { E_LITERAL, E_ONE, E_MANY, E_CLASS };

struct Elem {
    ElemKind kind;
    int next;        // pattern index after the element
    char literal;    // E_LITERAL
    int classStart;  // E_CLASS: first member index (after "[" or "[^")
    bool negated;    // E_CLASS
    bool closed;     // E_CLASS: a "]" ends it
};

struct Matcher {
    const char* pat;
    int plen;
    char escape, one, many;

    Elem elemAt(int p) const {
        Elem e{E_LITERAL, p + 1, pat[p], 0, false, false};
        char c = pat[p];
        if (c == one) {
            e.kind = E_ONE;
        } else if (c == many) {
            e.kind = E_MANY;
        } else if (c == '[') {
            e.kind = E_CLASS;
            int i = p + 1;
            if (i < plen && pat[i] == '^') {
                e.negated = true;
                i++;
            }
            e.classStart = i;
            // The first member is always a member, even "]".
            if (i < plen)
                i++;
            while (i < plen && pat[i] != ']')
                i++;
            e.closed = i < plen;
            e.next = e.closed ? i + 1 : plen;
        } else if (c == escape && p + 1 < plen) {
            e.literal = pat[p + 1];
            e.next = p + 2;
        }
        return e;
    }

    // Text characters compare as signed bytes against class members.
    bool classHas(const Elem& e, char tc) const {
        signed char c = static_cast<signed char>(tc);
        int i = e.classStart;
        bool first = true;
        while (i < plen && (first || pat[i] != ']')) {
            first = false;
            signed char lo = static_cast<signed char>(pat[i]);
            if (i + 2 < plen && pat[i + 1] == '-' && pat[i + 2] != ']') {
                signed char hi = static_cast<signed char>(pat[i + 2]);
                if (lo <= c && c <= hi)
                    return true;
                i += 3;
            } else {
                if (lo == c)
                    return true;
                i++;
            }
        }
        return false;
    }

    bool elemMatches(const Elem& e, char tc) const {
        switch (e.kind) {
            case E_ONE:
                return true;
            case E_CLASS:
                return e.closed && classHas(e, tc) != e.negated;
            case E_LITERAL:
                return e.literal == tc;
            case E_MANY:
                break;
        }
        return false;
    }
};

}  // namespace

int matches(const char* pattern, const char* text, char escape, char one, char many) {
    if (!pattern || !text)
        return 0;
    Matcher m{pattern, stringLengthClipped(pattern), escape, one, many};
    int tlen = stringLengthClipped(text);
    int p = 0, t = 0;
    int starP = -1, starT = 0;
    while (t < tlen) {
        if (p < m.plen) {
            Elem e = m.elemAt(p);
            if (e.kind == E_MANY) {
                if (e.next >= m.plen)
                    return 1;
                starP = e.next;
                starT = t;
                p = e.next;
                continue;
            }
            if (m.elemMatches(e, text[t])) {
                p = e.next;
                t++;
                continue;
            }
        }
        if (starP < 0)
            return 0;
        // Let the latest `many` take one more character and retry.
        t = ++starT;
        p = starP;
    }
    // Text used up: only `many` elements may remain (they match nothing).
    while (p < m.plen) {
        Elem e = m.elemAt(p);
        if (e.kind != E_MANY)
            return 0;
        p = e.next;
    }
    return 1;
}

int strmatch(const char* pattern, const char* text, char escape) {
    return matches(pattern, text, escape, '?', '*') ? 0 : 1;
}

int strlike(const char* pattern, const char* text, char escape) {
    return matches(pattern, text, escape, '_', '%') ? 0 : 1;
}

// Range test of an INCLUDE list.
int testRange(const Field& value, const char* range) {
    if (!range)
        return 0;
    bool valueNull = value.isNull();
    std::string item;
    int lowCmp = 0;
    char before = 0;  // the delimiter in front of the current item
    const char* p = range;
    for (;;) {
        item.clear();
        while (*p && *p != '|' && *p != ':') {
            if (*p == '\\' && p[1])
                p++;
            item += *p++;
        }
        char after = *p;
        if (valueNull) {
            if (item.empty())
                return 1;
        } else {
            CField bound;
            bound.bind(item.data(), static_cast<int>(item.size()));
            int cmp = fieldCmp(&value, &bound);
            if (cmp == 0)
                return 1;
            if (before == ':' && lowCmp > 0 && cmp < 0)
                return 1;
            lowCmp = cmp;
        }
        if (!after)
            return 0;
        before = after;
        p++;
    }
}

// MATCHES and LIKE patterns: the matcher against a memoised recursive
// reference that follows the pattern rules element by element.
// Input: a selector byte, then pattern and text separated by the first NUL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "values/matches.h"

namespace {

// Reference matcher. memo has one entry per pair of pattern position and text position, each -1
// until step decides it, so every pair is worked out at most once.
struct Ref {
    std::string pat, text;
    char esc, one, many;
    std::vector<signed char> memo;  // -1 unknown

    // Length without trailing blanks. Pattern and text are both compared only up to this point, so
    // pattern "ab " matches text "ab".
    static int trimmed(const std::string& s) {
        int n = static_cast<int>(s.size());
        while (n > 0 && s[n - 1] == ' ')
            n--;
        return n;
    }
    int plen() const { return trimmed(pat); }
    int tlen() const { return trimmed(text); }

    bool run() {
        // The table is (plen+1) by (tlen+1), because p == plen and t == tlen are valid end
        // positions. For example, pattern "a*" and text "abc" give 3 × 4 = 12 entries.
        memo.assign(static_cast<size_t>(plen() + 1) * (tlen() + 1), -1);
        return at(0, 0);
    }

    bool at(int p, int t) {
        signed char& m = memo[static_cast<size_t>(p) * (tlen() + 1) + t];
        if (m < 0)
            m = step(p, t);
        return m;
    }

    bool step(int p, int t) {
        int pl = plen(), tl = tlen();
        if (p == pl)
            return t == tl;
        char c = pat[p];
        if (c == one)
            return t < tl && at(p + 1, t + 1);
        // A trailing many matches whatever is left. Otherwise every split point from t to tl is
        // tried for the rest of the pattern.
        if (c == many) {
            if (p + 1 == pl)
                return true;
            for (int k = t; k <= tl; k++)
                if (at(p + 1, k))
                    return true;
            return false;
        }
        // A class may start with '^' to negate it, and its first member may be ']'. Range ends
        // compare as signed char, so bytes above 0x7F sort below ASCII. An unclosed class never
        // matches.
        if (c == '[') {
            if (t == tl)
                return false;
            int i = p + 1;
            bool neg = false;
            if (i < pl && pat[i] == '^') {
                neg = true;
                i++;
            }
            bool in = false;
            signed char tc = static_cast<signed char>(text[t]);
            bool first = true;
            while (i < pl && (first || pat[i] != ']')) {
                first = false;
                signed char lo = static_cast<signed char>(pat[i]);
                if (i + 2 < pl && pat[i + 1] == '-' && pat[i + 2] != ']') {
                    in = in || (lo <= tc && tc <= static_cast<signed char>(pat[i + 2]));
                    i += 3;
                } else {
                    in = in || lo == tc;
                    i++;
                }
            }
            if (i >= pl)
                return false;  // no "]"
            return in != neg && at(i + 1, t + 1);
        }
        // An escape followed by a character matches that character literally. An escape as the
        // last pattern character falls through and matches itself.
        if (c == esc && p + 1 < pl)
            return t < tl && text[t] == pat[p + 1] && at(p + 2, t + 1);
        return t < tl && text[t] == c && at(p + 1, t + 1);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The 400-byte cap bounds the memo table to about 400 × 400 entries.
    if (size < 1 || size > 400)
        return 0;
    uint8_t sel = data[0];
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // The pattern runs to the first NUL and the text to the next one. With no NUL at all, the text
    // is empty.
    size_t cut = rest.find('\0');
    std::string pat = rest.substr(0, cut);
    std::string text = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    text = text.substr(0, text.find('\0'));
    // Selector bit 0 picks the LIKE wildcards '_' and '%' instead of '?' and '*'. Bit 1 picks '!'
    // as the escape instead of backslash.
    bool like = sel & 1;
    char esc = (sel & 2) ? '!' : '\\';
    Ref ref{pat, text, esc, like ? '_' : '?', like ? '%' : '*', {}};
    int got = matches(pat.c_str(), text.c_str(), ref.esc, ref.one, ref.many);
    // matches must return exactly 1 or 0, agreeing with the reference.
    if (got != (ref.run() ? 1 : 0))
        std::abort();
    return 0;
}

#include "sql/informix/ixarith.h"

#include <strings.h>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sql/informix/ixarithpass.h"
#include "sql/informix/ixitems.h"
#include "sql/informix/ixlex.h"

namespace {

// The words after which the pass may have something to do: LIMIT and
// OFFSET take integers, and the calls that bring a value to a type read it
// in its own type (Pass::conversion).
constexpr std::string_view WORDS_TO_LOOK_AT[] = {"LIMIT",     "OFFSET",    "EXTEND",
                                                 "UNITS_ADD", "UNITS_SUB", "DEC_FIT"};
bool wordToLookAt(const char* p, size_t n) {
    for (std::string_view w : WORDS_TO_LOOK_AT)
        if (n == w.size() && strncasecmp(p, w.data(), n) == 0)
            return true;
    return false;
}

// A byte of a word or a number, as the tokenizer reads them.
bool wordByte(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') || u == '_' ||
           u == '$' || u >= 0x80;
}

// The bytes plainBytes looks at: signs, quotes, braces, "(", digits, the
// first letters of CASE and of the words of wordToLookAt in either case,
// and the zero byte that ends a text.
constexpr std::array<bool, 256> notedBytes() {
    std::array<bool, 256> noted{};
    for (unsigned char c : std::string_view("+-*/%~.'\"`[{(0123456789cC"))
        noted[c] = true;
    for (std::string_view w : WORDS_TO_LOOK_AT) {
        noted[static_cast<unsigned char>(w[0])] = true;
        noted[static_cast<unsigned char>(w[0] | 0x20)] = true;
    }
    noted[0] = true;
    return noted;
}
constexpr std::array<bool, 256> NOTED = notedBytes();

// The lengths of the words of wordToLookAt, a bit each.
constexpr uint64_t lookAtLengths() {
    uint64_t lengths = 0;
    for (std::string_view w : WORDS_TO_LOOK_AT)
        lengths |= uint64_t{1} << w.size();
    return lengths;
}
constexpr uint64_t LOOK_AT_LENGTHS = lookAtLengths();
static_assert(std::size(WORDS_TO_LOOK_AT) > 0);

// True when the bytes of a text alone show that ixMayCompute finds
// nothing: outside strings, quoted names and { } comments no byte of a
// sign (+ - * / % ~, a point, the -- and /* of comments), no number with
// anything but digits or of more than 18 characters, no word of
// wordToLookAt, "(" and CASE fewer than the depth, no SELECT or "{" at the
// start. Quotes, braces and words are read where the tokenizer reads them
// (a word begins after a byte that is not of one; digits right after a
// parameter's are a number here). Every reason of ixMayCompute to say true
// must show here.
bool plainBytes(const std::string& sql) {
    size_t n = sql.size(), i = 0, opens = 0;
    while (i < n && (sql[i] == ' ' || (sql[i] >= '\t' && sql[i] <= '\r')))
        i++;
    if (i < n && sql[i] == '{')
        return false;
    if (n - i >= 6 && strncasecmp(sql.data() + i, "SELECT", 6) == 0 &&
        (n - i == 6 || !wordByte(sql[i + 6])))
        return false;
    const char* d = sql.data();
    for (i = 0; i < n; i++) {
        // Most bytes are none of those below (the closing zero byte is one).
        while (!NOTED[static_cast<unsigned char>(d[i])])
            i++;
        if (i >= n)
            break;
        char c = d[i];
        switch (c) {
            case '+':
            case '-':
            case '*':
            case '/':
            case '%':
            case '~':
            case '.':
                return false;
            case '\'':
            case '"':
            case '`':
            case '[': {
                // Closed by the same mark, doubled inside; [...] by "]".
                char close = c == '[' ? ']' : c;
                for (i++; i < n; i++) {
                    const void* mark = std::memchr(d + i, close, n - i);
                    if (!mark) {
                        i = n;
                        break;
                    }
                    i = static_cast<size_t>(static_cast<const char*>(mark) - d);
                    if (close != ']' && i + 1 < n && d[i + 1] == close) {
                        i++;
                        continue;
                    }
                    break;
                }
                continue;
            }
            case '{':
                while (i < n && d[i] != '}')
                    i++;
                continue;
            case '(':
                opens++;
                continue;
            case '\0':
                continue;  // a zero byte inside the text: neither word nor sign
            default:
                break;
        }
        if (i > 0 && wordByte(d[i - 1]))
            continue;  // inside a word or a number
        size_t end = i;
        while (end < n && wordByte(d[end]))
            end++;
        if (c >= '0' && c <= '9') {
            // A number of digits alone, at most 18 of them.
            if (end - i > 18 ||
                !std::all_of(d + i, d + end, [](char x) { return x >= '0' && x <= '9'; }))
                return false;
        } else {
            // Most words have none of the lengths of those looked for.
            size_t n = end - i;
            if (n < 64 && ((LOOK_AT_LENGTHS >> n) & 1) && wordToLookAt(d + i, n))
                return false;
            opens += n == 4 && strncasecmp(d + i, "CASE", 4) == 0;
        }
        i = end - 1;
    }
    return opens < static_cast<size_t>(IX_ARITH_DEPTH);
}

}  // namespace

// A look over the tokens' places, without reading them into items; with
// floating columns the pass always runs.
bool ixMayCompute(const std::string& sql) {
    if (plainBytes(sql))
        return false;
    size_t opens = 0;
    bool first = true;
    IxScanner scan(sql);
    IxSpan t;
    while (scan.next(t)) {
        const char* p = sql.data() + t.start;
        switch (t.kind) {
            case IxToken::Space:
            case IxToken::Comment:
                continue;
            case IxToken::Word:
                if ((first && t.length == 6 && strncasecmp(p, "SELECT", 6) == 0) ||
                    wordToLookAt(p, t.length))
                    return true;
                opens += t.length == 4 && strncasecmp(p, "CASE", 4) == 0;
                break;
            case IxToken::Number:
                for (size_t i = 0; i < t.length; i++)
                    if (p[i] == '.' || p[i] == 'e' || p[i] == 'E')
                        return true;
                if (t.length > 18)
                    return true;
                break;
            case IxToken::Punct:
                if (t.length == 1 &&
                    (*p == '+' || *p == '-' || *p == '*' || *p == '/' || *p == '%' || *p == '~'))
                    return true;
                opens += t.length == 1 && *p == '(';
                break;
            default:
                break;
        }
        first = false;
    }
    return opens >= static_cast<size_t>(IX_ARITH_DEPTH);
}

IxArith ixExactArith(const std::string& sql, const IxColumnTypes& columns) {
    IxArith out;
    // Most statements but SELECT have nothing to rewrite.
    bool floating = false;
    for (const auto& [name, column] : columns)
        floating = floating || column.floating;
    if (!floating && !ixMayCompute(sql)) {
        out.sql = sql;
        return out;
    }
    std::vector<IxToken> lx = ixTokenize(sql);
    bool tooDeep = false;
    std::unique_ptr<IxLevel> top = ixReadLevels(lx, IX_ARITH_DEPTH, tooDeep);
    ixarith::Pass pass(lx, columns);
    if (!tooDeep) {
        const IxLevel& lv = *top;
        size_t n = lv.items.size();
        auto firstWord = [&](const char* w) {
            return !lv.sig.empty() && ixIsWord(lv.items[lv.sig[0]].text, w);
        };
        if (firstWord("UPDATE")) {
            ixarith::Context ctx;
            ctx.update = true;
            pass.render(lv, 0, n, ctx, out.sql);
        } else if (firstWord("SELECT")) {
            size_t k = 1;
            while (k < lv.sig.size() && (ixIsWord(lv.items[lv.sig[k]].text, "DISTINCT") ||
                                         ixIsWord(lv.items[lv.sig[k]].text, "ALL") ||
                                         ixIsWord(lv.items[lv.sig[k]].text, "UNIQUE")))
                k++;
            size_t list = k < lv.sig.size() ? lv.sig[k] : n;
            pass.render(lv, 0, list, ixarith::Context(), out.sql);
            size_t rest = ixarith::selectList(pass, lv, list, out);
            pass.render(lv, rest, n, ixarith::Context(), out.sql);
        } else {
            pass.render(lv, 0, n, ixarith::Context(), out.sql);
        }
    }
    if (tooDeep || pass.tooDeep) {
        out.sql = sql;
        out.tooDeep = true;
        out.results.clear();
        out.types.clear();
    }
    return out;
}

/*
 * Decodes one capability-string escape into a byte and the position behind it. The dialect chooses
 * the highest digit and the letter table. A "^" escape masks its character to five bits. A
 * backslash and digits reads up to three digits in base 8. A backslash and a known letter takes
 * that letter's byte. For an unknown letter, termcap keeps the letter, while sequence gives back
 * the backslash and goes on at the letter.
 */
#include "terminal/tcescape.h"

#include <cstddef>
#include <iterator>

namespace {

struct Letter {
    char letter;
    char byte;
};

constexpr Letter termcapLetters[] = {
    {'A', 7},  {'a', 7},  {'B', 8},  {'b', 8},  {'E', 27}, {'e', 27}, {'F', 12}, {'f', 12},
    {'N', 10}, {'n', 10}, {'R', 13}, {'r', 13}, {'T', 9},  {'t', 9},  {'V', 11}, {'v', 11},
};
// Each letter appears in both cases, so termcap lookups ignore case.
static_assert(std::size(termcapLetters) == 16, "eight letters in either case");

constexpr Letter sequenceLetters[] = {
    {'E', 27}, {'e', 27}, {'b', 8},     {'f', 12},    {'n', 10},
    {'r', 13}, {'t', 9},  {'\\', '\\'}, {'\'', '\''}, {'"', '"'},
};

template <size_t N>
const Letter* findLetter(const Letter (&table)[N], char c) {
    for (const Letter& l : table)
        if (l.letter == c)
            return &l;
    return nullptr;
}

// The sequence dialect accepts 8 and 9 but still multiplies by 8, so "\19" gives 1*8+9 = 17.
bool isDigitOf(TcDialect dialect, char c) {
    return c >= '0' && c <= (dialect == TcDialect::termcap ? '7' : '9');
}

}  // namespace

TcEscape tcDecodeEscape(const char* p, const char* end, TcDialect dialect) {
    char c = p[1];
    if (*p == '^') {
        if (c == '?' && dialect == TcDialect::sequence)
            return {127, p + 2};
        // For example "^A" gives 0x41 & 0x1F = 1; in termcap, "^?" gives 0x3F & 0x1F = 31.
        return {static_cast<char>(c & 0x1F), p + 2};
    }
    const char* s = p + 1;
    if (isDigitOf(dialect, c)) {
        int v = 0;
        // The loop starts at the first digit: "\033" gives (0*8+3)*8+3 = 27.
        for (int i = 0; i < 3 && s < end && isDigitOf(dialect, *s); i++)
            v = v * 8 + (*s++ - '0');
        return {static_cast<char>(v), s};
    }
    const Letter* l = dialect == TcDialect::termcap ? findLetter(termcapLetters, c)
                                                    : findLetter(sequenceLetters, c);
    if (l)
        return {l->byte, s + 1};
    if (dialect == TcDialect::sequence)
        return {'\\', s};
    return {c, s + 1};
}

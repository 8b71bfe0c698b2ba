// The words the statement rewrite reads, numbered. A word of a statement
// is looked up once, when the statement is read into tokens (a hash of its
// letters in any case, then one comparison); the steps then compare
// numbers. A word written in the code (IxWord("WHERE")) is numbered by the
// compiler, which refuses one that is not in the list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>

// A row per first letter.
// clang-format off
inline constexpr std::string_view IX_WORDS[] = {
    "",  // 0: a word that is not one of these, or no word
    "ABORT", "ACCESS_METHOD", "ADD", "AGGREGATE", "ALL", "ALTER", "AND", "ANSI", "AS", "ASC",
    "AVG",
    "BEFORE", "BEGIN", "BETWEEN", "BIGSERIAL", "BUFFERED", "BY",
    "CASE", "CAST", "CHECK", "CLOSE", "CLUSTER", "COLLATE", "COLUMN", "COMMIT", "CONSTRAINT",
    "CONSTRAINTS", "COUNT", "CRCOLS", "CREATE", "CROSS", "CURRENT", "CURRENT_DATE",
    "CURRENT_TIME", "CURRENT_TIMESTAMP",
    "DATABASE", "DATETIME", "DAY", "DBA", "DEC", "DECIMAL", "DECODE", "DEFAULT", "DEFERRED",
    "DELETE", "DESC", "DISTINCT", "DROP",
    "ELSE", "END", "ESCAPE", "EXCEPT", "EXCLUSIVE", "EXECUTE", "EXISTS", "EXPLAIN", "EXPLICIT",
    "EXTEND", "EXTENT", "EXTERNAL",
    "FAIL", "FOR", "FOREIGN", "FRACTION", "FRAGMENT", "FROM", "FULL", "FUNCTION",
    "GLOB", "GRANT", "GROUP", "GROUP_CONCAT",
    "HAVING", "HOUR",
    "IF", "IGNORE", "IMMEDIATE", "IMPLICIT", "IN", "INDEX", "INDEXED", "INNER", "INSENSITIVE",
    "INSERT", "INTERSECT", "INTERVAL", "INTO", "IS", "ISOLATION",
    "JOIN",
    "KEEP", "KEY",
    "LEFT", "LIKE", "LIMIT", "LOCK", "LOG",
    "MAIN", "MATCH", "MATCHES", "MAX", "MIN", "MINUTE", "MODE", "MODIFY", "MONEY", "MONTH",
    "NATURAL", "NEXT", "NLSCASE", "NO", "NOT", "NULL", "NUMERIC", "NVL",
    "OF", "ON", "ONLY", "OPAQUE", "OPCLASS", "OR", "ORDER", "OUTER", "OVER",
    "PRIMARY", "PRIVATE", "PROCEDURE", "PUBLIC", "PUT",
    "RAISE", "RAW", "READ", "REFERENCES", "RENAME", "REPLACE", "REPLICATION", "RETURN",
    "RETURNING", "REUSE", "REVOKE", "RIGHT", "ROLE", "ROLLBACK", "ROUTINE", "ROW", "ROWIDS",
    "SECOND", "SECONDARY", "SELECT", "SENSITIVE", "SERIAL", "SERIAL8", "SET", "STANDARD",
    "STATISTICS", "STORAGE", "SUM", "SYNONYM",
    "TABLE", "TEMP", "TEMPORARY", "THEN", "TO", "TODAY", "TOTAL", "TRIGGER", "TRUNCATE", "TYPE",
    "UNION", "UNIQUE", "UNITS", "UNLOCK", "UPDATE", "USER", "USING",
    "VALUES", "VIEW",
    "WHEN", "WHERE", "WINDOW", "WITH", "WITHOUT", "WORK",
    "YEAR",
};
// clang-format on

namespace ixkw {

constexpr char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

constexpr bool same(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

// The letters of a word in any case hash alike (bit 0x20 set on every
// byte: of the characters of a word only the letters differ in it).
constexpr uint32_t hash(std::string_view w) {
    uint32_t h = 2166136261u;
    for (char c : w)
        h = (h ^ static_cast<uint8_t>(c | 0x20)) * 16777619u;
    return h;
}

constexpr size_t SLOTS = 1024;
constexpr size_t COUNT = std::size(IX_WORDS);
static_assert(COUNT < SLOTS / 2, "the hash table stays sparse");
static_assert(COUNT <= UINT16_MAX);

constexpr size_t longest() {
    size_t n = 0;
    for (std::string_view w : IX_WORDS)
        n = w.size() > n ? w.size() : n;
    return n;
}
constexpr size_t LONGEST = longest();

constexpr bool unique() {
    for (size_t i = 1; i < COUNT; i++)
        for (size_t j = i + 1; j < COUNT; j++)
            if (same(IX_WORDS[i], IX_WORDS[j]))
                return false;
    return true;
}
static_assert(unique(), "every word once, in any case");

// Open addressing: each word at its hash, else the next free slot.
constexpr std::array<uint16_t, SLOTS> table() {
    std::array<uint16_t, SLOTS> t{};
    for (size_t i = 1; i < COUNT; i++) {
        size_t s = hash(IX_WORDS[i]) & (SLOTS - 1);
        while (t[s] != 0)
            s = (s + 1) & (SLOTS - 1);
        t[s] = static_cast<uint16_t>(i);
    }
    return t;
}
inline constexpr std::array<uint16_t, SLOTS> TABLE = table();

consteval uint16_t number(std::string_view w) {
    for (size_t i = 1; i < COUNT; i++)
        if (same(IX_WORDS[i], w))
            return static_cast<uint16_t>(i);
    throw "the word is not in IX_WORDS";  // refused when compiled
}

}  // namespace ixkw

// The number of a word of IX_WORDS, found when the code is compiled.
struct IxWord {
    uint16_t number;
    consteval IxWord(const char* w) : number(ixkw::number(w)) {}
};

// A set of words of IX_WORDS, made when the code is compiled: a bit per
// word.
struct IxWordSet {
    static_assert(ixkw::COUNT <= 256);
    std::array<uint64_t, 4> bits{};
    constexpr IxWordSet() = default;
    consteval IxWordSet(std::initializer_list<IxWord> words) {
        for (IxWord w : words)
            add(w.number);
    }
    constexpr void add(uint16_t number) { bits[number / 64] |= uint64_t{1} << (number % 64); }
    constexpr bool has(uint16_t number) const { return (bits[number / 64] >> (number % 64)) & 1; }
    constexpr bool meets(const IxWordSet& other) const {
        return ((bits[0] & other.bits[0]) | (bits[1] & other.bits[1]) | (bits[2] & other.bits[2]) |
                (bits[3] & other.bits[3])) != 0;
    }
};

// The number of the word of n characters at p (any case), 0 when it is not
// one of IX_WORDS.
constexpr uint16_t ixWordNumber(const char* p, size_t n) {
    if (n == 0 || n > ixkw::LONGEST)
        return 0;
    std::string_view w(p, n);
    for (size_t s = ixkw::hash(w) & (ixkw::SLOTS - 1);; s = (s + 1) & (ixkw::SLOTS - 1)) {
        uint16_t i = ixkw::TABLE[s];
        if (i == 0 || ixkw::same(IX_WORDS[i], w))
            return i;
    }
}

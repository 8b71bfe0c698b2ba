// Writes compiled message files byte by byte for the tests, independently
// of the message compiler: header, index entries and texts as given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CmgEntry {
    int key;
    std::string text;
};

inline void putBE(std::string& out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; i--)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Index in the order given (not sorted), texts in the same order.
inline std::string cmgBytes(const std::vector<CmgEntry>& entries) {
    std::string out;
    putBE(out, 0, 2);
    putBE(out, static_cast<uint32_t>(entries.size()), 2);
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(entries.size());
    for (const CmgEntry& e : entries) {
        putBE(out, static_cast<uint16_t>(e.key), 2);
        putBE(out, static_cast<uint32_t>(e.text.size()), 2);
        putBE(out, offset, 4);
        offset += static_cast<uint32_t>(e.text.size()) + 1;
    }
    for (const CmgEntry& e : entries) {
        out += e.text;
        out += '\0';
    }
    return out;
}

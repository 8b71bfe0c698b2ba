// The fuzzer's input read as a stream of choices: bytes and little-endian
// 16-bit words, zeros once the input is used up (so every run ends).
#pragma once

#include <cstddef>
#include <cstdint>

class FuzzInput {
public:
    const uint8_t* p;
    size_t left;

    uint8_t byte() {
        if (left == 0)
            return 0;
        left--;
        return *p++;
    }
    int16_t word() { return static_cast<int16_t>(byte() | (byte() << 8)); }
};

// Multipart blocks from the front end on untrusted bytes: the walk stays
// inside the block, and every part's data lies in it and ends with a NUL.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/mime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The block alone, in a buffer of its exact size: ASan sees any byte
    // read or written past it.
    char* block = static_cast<char*>(std::malloc(size ? size : 1));
    std::memcpy(block, data, size);
    Mime m(block, size);
    int parts = 0;
    while (m.getNextContent()) {
        if (m.data < block || m.data + m.length >= block + size || m.data[m.length] != '\0')
            std::abort();
        if (m.name && (m.name < block || m.name >= block + size))
            std::abort();
        if (++parts > static_cast<int>(size))
            std::abort();
    }
    std::free(block);
    return 0;
}

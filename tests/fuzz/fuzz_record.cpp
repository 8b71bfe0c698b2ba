// Record lines from untrusted bytes: every field kind, then the fields
// written back and read again must give the same values.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "foundation/record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (in == nullptr)
        return 0;
    // At most 16 records are read from one input, however long it is.
    for (int records = 0; records < 16; records++) {
        const char* c = nullptr;
        UniStr u, s;
        int32_t d = 0;
        int16_t h = 0;
        uint16_t w = 0;
        // A result of 0 ends the input; a negative one is a refused record, and reading goes on
        // with the next.
        int r = xread(in, "CUSdhu", &c, &u, &s, &d, &h, &w);
        if (r == 0)
            break;
        if (r < 0)
            continue;
        char* buf = nullptr;
        size_t len = 0;
        FILE* out = open_memstream(&buf, &len);
        // The third field, read in the S form, is written and read back in the U form, and its
        // value must still compare equal.
        xwrite(out, "CUUdhu", &c, &u, &s, &d, &h, &w);
        fclose(out);
        FILE* back = fmemopen(buf, len, "r");
        const char* c2 = nullptr;
        UniStr u2, s2;
        int32_t d2 = 0;
        int16_t h2 = 0;
        uint16_t w2 = 0;
        // The run aborts on any difference between a read-back field and the original, or on a
        // read-back that does not give exactly one record.
        if (xread(back, "CUUdhu", &c2, &u2, &s2, &d2, &h2, &w2) != 1 || c2 != c || !(u2 == u) ||
            !(s2 == s) || d2 != d || h2 != h || w2 != w)
            abort();
        fclose(back);
        free(buf);
    }
    fclose(in);
    return 0;
}

// Channel records from untrusted bytes (the first byte is the delimiter):
// reading must stay within its limit, and every record read, written back
// with the channel's escapes, must read back to the same fields.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/channel.h"

namespace {

constexpr size_t kMax = 512;  // small, so that over-long records occur

std::vector<std::string> fieldsOf(const ChaRecord& rec) {
    std::vector<std::string> out;
    for (int i = 0; i < rec.count(); i++)
        out.emplace_back(rec.field(i));  // up to a NUL
    return out;
}

void roundTrip(const std::vector<std::string>& fields, char delimiter) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* out = open_memstream(&buf, &len);
    if (!out)
        return;
    for (const std::string& f : fields)
        my_fputs(f.c_str(), out, delimiter);
    std::fputc('\n', out);
    std::fclose(out);
    // Without a delimiter the values run together into one field.
    std::vector<std::string> want = fields;
    if (!delimiter) {
        std::string all;
        for (const std::string& f : fields)
            all += f;
        want = all.empty() ? std::vector<std::string>{} : std::vector<std::string>{all};
    }
    FILE* back = fmemopen(buf, len, "r");
    ChaRecord rec;
    if (!back || chaReadRecord(back, delimiter, rec, SIZE_MAX) != 1 || fieldsOf(rec) != want ||
        chaReadRecord(back, delimiter, rec, SIZE_MAX) != 0)
        std::abort();
    std::fclose(back);
    std::free(buf);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    char delimiter = static_cast<char>(data[0]);
    FILE* in = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "r");
    if (!in)
        return 0;
    ChaRecord rec;
    int r;
    while ((r = chaReadRecord(in, delimiter, rec, kMax)) != 0) {
        if (r < 0) {
            if (r != CHA_ERR_TOO_LONG || rec.count() != 0)
                std::abort();
            continue;
        }
        if (rec.length > kMax + 1)
            std::abort();
        for (size_t s : rec.starts)
            if (s >= rec.length)
                std::abort();
        // A backslash or newline delimiter cannot be told from the escapes.
        if (delimiter != '\\' && delimiter != '\n')
            roundTrip(fieldsOf(rec), delimiter);
    }
    std::fclose(in);
    return 0;
}

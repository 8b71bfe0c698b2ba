// LOAD files from untrusted bytes: the first byte chooses the delimiter,
// the rest is the file. Every line is read and split; a field never holds
// more bytes than its line, and the line limit holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sql/sqlerrors.h"
#include "sql/sqlload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    char delimiter = static_cast<char>(data[0]);
    FILE* in = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "r");
    if (in == nullptr)
        return 0;
    const long max = 4096;
    LoadReader reader(in, delimiter, max);
    for (int lines = 0; lines < 10000; lines++) {
        int rc = reader.next();
        if (rc == 0 || rc == SQL_ERR_LOAD_LONG)
            break;
        if (rc != 1)
            abort();
        size_t length = reader.length();
        if (length > static_cast<size_t>(max) + 1 || reader.line()[length] != '\0')
            abort();
        size_t total = 0;
        for (const char* field : reader.split())
            total += std::strlen(field) + 1;
        if (total > length + 1)
            abort();
    }
    std::fclose(in);
    return 0;
}

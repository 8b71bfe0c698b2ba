// The resource-file scanner on untrusted text, checking that keys are made
// of key characters only.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/res.h"

static void check(const std::string& key, const char*, size_t, void*) {
    for (char c : key) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '-' || c == '_';
        if (!ok)
            abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResScanner s(check, nullptr);
    s.scan(reinterpret_cast<const char*>(data), size);
    return 0;
}

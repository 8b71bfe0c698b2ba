// The conversion of infocmp's output (a terminfo directory of the user's
// own may hold anything): the termcap text and the terminfo source, split
// at the first NUL, made into an entry, which the reader then loads from
// the environment and answers queries on.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "terminal/tcconvert.h"
#include "terminal/tcread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t nul = input.find('\0');
    std::string termcap = input.substr(0, nul);
    std::string terminfo = nul == std::string::npos ? "" : input.substr(nul + 1);
    std::string entry = tcConvertText(termcap, terminfo);
    entry = entry.substr(0, entry.find('\0'));
    if (entry.empty() || entry[0] == '/')
        return 0;
    setenv("PATH", "/nonexistent", 1);  // no infocmp for an entry with "tc"
    setenv("TERMCAP", entry.c_str(), 1);
    if (tcGetent("t")) {
        for (const char* id : {"cm", "gb", "gt", "ZA", "RP", "so", "se", "k0", "kZ", "co"}) {
            tcGetnum(id);
            std::unique_ptr<char[]> s(tcGetstr(id));
        }
    }
    return 0;
}

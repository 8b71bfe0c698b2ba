// The termcap reader on untrusted entries: a TERMCAP value holding an entry
// (first byte even) or a termcap file (odd) whose first name is looked up.
// The loaded entry then goes through the whole start-up (strings, numbers,
// key sequences, glyphs) and every string through both expansion
// languages and the attribute and motion output, into memory.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "terminal/keys.h"
#include "terminal/tcout.h"
#include "terminal/tcread.h"
#include "terminal/tcseq.h"
#include "terminal/termcap.h"

namespace {

std::string path() {
    static std::string p = "/tmp/fuzz-termcap-" + std::to_string(getpid());
    return p;
}

void exercise() {
    static const char* ids[] = {"cm", "cl", "me", "so", "ul", "ZA", "gb", "gt", "ch",
                                "LE", "RP", "cs", "k0", "kD", "tc", "co", "am", "xx"};
    char out[TC_SEQMAX + 1];
    int params[10] = {0, 5, 1, 0, 1, 9, 3, 2, 1, 7};
    for (const char* id : ids) {
        tcGetnum(id);
        tcGetflag(id);
        if (char* s = tcGetstr(id)) {
            tcExpand(s, params, out);
            tcGoto(s, 23, 79, out);
            delete[] s;
        }
    }
    if (tcInit() == 0) {
        static char trial[1 << 16];
        tcTrialBegin(trial, sizeof trial);
        tcDoInit();
        tcDoSetAttr(0x300, CELL_REVERSE | CELL_GRAPHIC);
        for (int p = 0; p < 11; p++)
            tcDoGraphic(p);
        tcDoSetAttr(0, CELL_UNDERLINE);
        tcDoCursor(3, 4);
        tcGoNearToYX(3, 40, nullptr);
        tcDoReset();
        tcTrialEnd();
    }
    tcUnload();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    setenv("TERM", "t", 1);
    // An entry with "tc" falls back to the terminfo database: no infocmp here.
    setenv("PATH", "/nonexistent", 1);
    if (data[0] % 2 == 0) {
        text = text.substr(0, text.find('\0'));  // an environment value has no NUL
        if (text.empty() || text[0] == '/')
            return 0;
        setenv("TERMCAP", text.c_str(), 1);
        tcGetent("t");
    } else {
        FILE* f = std::fopen(path().c_str(), "w");
        if (!f)
            return 0;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        setenv("TERMCAP", path().c_str(), 1);
        std::string first = text.substr(0, text.find_first_of("|:\n"));
        first = first.substr(0, first.find('\0'));
        setenv("TERM", first.empty() ? "t" : first.c_str(), 1);
        tcGetent(first.c_str());
    }
    exercise();
    return 0;
}

// The screen side of the fuzz targets that run windows and dialogs: the
// compiled forms in a directory of their own on the form path, and the
// screen started afresh with its output caught in memory, so that nothing
// reaches a terminal.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "runtime/progenv.h"
#include "screen/options.h"
#include "screen/window.h"
#include "terminal/screen.h"
#include "terminal/tcout.h"
#include "terminal/termcap.h"

// Writes the compiled form text (len bytes) as each named file ("x.pzf")
// into a new directory made from pattern (ending in XXXXXX), which becomes
// the form path.
inline void fuzzFormsOnPath(const char* pattern, std::initializer_list<const char*> files,
                            const char* text, size_t len) {
    std::string made = pattern;
    if (!mkdtemp(made.data()))
        abort();
    for (const char* name : files) {
        FILE* f = fopen((made + "/" + name).c_str(), "w");
        if (!f)
            abort();
        fwrite(text, 1, len, f);
        fclose(f);
    }
    rtsSetSearchPaths(made.c_str());
}

// The screen afresh on the terminal of TERM, its output caught in sink.
inline void fuzzScreenStart(char* sink, size_t size) {
    tcTrialBegin(sink, size);
    windowExit();
    twSetTerm();
    tcUnload();
    optionsReset();
    if (windowConnect() != 0)
        abort();
}

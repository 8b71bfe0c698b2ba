// Helpers of the terminal tests: a terminal loaded from an entry given as
// text, and the bytes the layer sends, caught in memory.
#pragma once

#include <cstdlib>
#include <string>

#include "terminal/tcout.h"
#include "terminal/termcap.h"

// An ANSI terminal entry of lines x cols with the capabilities the tests
// need; extra fields are added in front (the first occurrence wins).
inline std::string ansiEntry(const std::string& extra = "", int lines = 24, int cols = 80) {
    return "t|test terminal:" + extra + "am:xn:ms:bs:co#" + std::to_string(cols) + ":li#" +
           std::to_string(lines) +
           ":it#8:cm=\\E[%i%d;%dH:cl=\\E[H\\E[2J:ce=\\E[K:me=\\E[0m:md=\\E[1m:so=\\E[7m:"
           "se=\\E[27m:ul=\\E[4m:gs=\\E(0:ge=\\E(B:gb=lmkjqx:gt=wvtun:ti=<ti>:te=<te>:"
           "ks=<ks>:ke=<ke>:le=^H:nd=\\E[C:up=\\E[A:do=\\n:cr=\\r:LE=\\E[%dD:RI=\\E[%dC:"
           "ch=\\E[%i%dG:cv=\\E[%i%dd:ec=\\E[%dX:RP=%p1%c\\E[%p2%{1}%-%db:"
           "cs=\\E[%i%d;%dr:sf=\\n:sr=\\EM:k0=\\EOP:ku=\\EOA:kd=\\EOB:kh=\\E[1~:";
}

// Loads the terminal of an entry (TERMCAP holding it); 0 or -1.
inline int loadEntry(const std::string& entry, const char* term = "t") {
    tcUnload();
    setenv("TERMCAP", entry.c_str(), 1);
    if (term)
        setenv("TERM", term, 1);
    else
        unsetenv("TERM");
    return tcInit();
}

// The bytes sent by f, caught in memory instead of going to the terminal.
template <class F>
std::string sent(F f) {
    static char buf[1 << 16];
    tcTrialBegin(buf, sizeof buf);
    f();
    int n = tcTrialEnd();
    return std::string(buf, static_cast<size_t>(n < int(sizeof buf) ? n : int(sizeof buf)));
}

// Test driver of the terminal layer: runs a script of drawing and key
// commands on the real terminal it is started in (a tmux pane in the
// tests) and logs what it read to a file. It stands in for 4GL programs
// until windows exist.
//
//   termdrive SCRIPT LOG
//   termdrive --caps TERM ID...     each capability: "ID s HEX", "ID n N", "ID f", "ID -"
//   termdrive --goto TERM LINE COL  the entry's cm for (LINE, COL) in hex
//   termdrive --expand              lines "HEX P1..P9" in: the stack language's results in hex
//   termdrive --convert NAME...     each type's entry made from the terminfo database,
//                                   as the termcap file writes it (etc/gen-termcap.py)
//
// Script lines (attributes are cell bits, numbers in C notation):
//   init | refresh | redraw | term | bell | dump | raw | defer | spin
//   open W LINES COLS LINE COL BORDER ATTR    close W     queue W
//   text W ROW COL WIDTH ATTR TEXT            (TEXT: \xHH escapes)
//   line W ROW COL COUNT PIECE ATTR           dline W ROW COL DIR COUNT ATTR
//   erase W [ROW COUNT]    eol W ROW COL      cursor W ROW COL
//   user N | mark TEXT | wait FILE | keys N | tkeys N | exit CODE | errstop
//   bytes
//   random SEED STEPS DIR   STEPS random changes, each refreshed and dumped,
//                           then "mark step N" and a wait for DIR/go
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/signals.h"
#include "terminal/keys.h"
#include "terminal/keyval.h"
#include "terminal/screen.h"
#include "terminal/tcconvert.h"
#include "terminal/tcout.h"
#include "terminal/tcread.h"
#include "terminal/tcseq.h"
#include "terminal/termcap.h"
#include "terminal/tty.h"
#include "terminal/ttyinkey.h"
#include "tools/tovrun/rtsinit.h"

namespace {

FILE* logFile;
// Kept reachable to the end: a program may end with its windows open.
std::map<std::string, Wnd*>& windows = *new std::map<std::string, Wnd*>;

void logLine(const std::string& s) {
    std::fprintf(logFile, "%s\n", s.c_str());
    std::fflush(logFile);
}

std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '\\' && i + 3 < s.size() + 0 && s[i + 1] == 'x') {
            out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

long num(std::istringstream& in) {
    std::string t;
    in >> t;
    return std::strtol(t.c_str(), nullptr, 0);
}

// A small generator of its own, so that the steps do not depend on the
// C library's rand.
class Random {
public:
    uint64_t state;
    explicit Random(uint64_t seed) : state(seed * 2654435761u + 1) {}
    int below(int n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((state >> 33) % static_cast<uint64_t>(n));
    }
};

// Random windows, texts, attributes, lines and erasing, refreshed step by
// step; every step is dumped for the test to compare with the terminal.
void randomSteps(int seed, int steps, const std::string& dir) {
    Random r(static_cast<uint64_t>(seed));
    static const uint32_t attrs[] = {
        0,     CELL_REVERSE,         CELL_UNDERLINE, CELL_BOLD, CELL_REVERSE | CELL_UNDERLINE,
        0x300, 0x600 | CELL_REVERSE, CELL_HIGHLIGHT, CELL_BLINK};
    constexpr int nattrs = sizeof attrs / sizeof attrs[0];
    std::vector<Wnd*> stack;
    Wnd* back = twOpen(twLindim(), twColdim(), 0, 0, 0, 0);
    for (int y = 0; y < twLindim(); y++) {
        std::string t = "row " + std::to_string(y) + " of the screen behind the windows";
        twDisplay(back, y, 0, twColdim(), 0, t.c_str(), static_cast<int>(t.size()));
    }
    static const char* words[] = {"alpha",      "beta", "gamma  delta",     "x",    "==========",
                                  "          ", "Zz",   "line\x01\x05\x02", "12.50"};
    for (int step = 1; step <= steps; step++) {
        int ops = 1 + r.below(6);
        for (int o = 0; o < ops; o++) {
            int what = r.below(10);
            if ((what == 0 && stack.size() < 4) || stack.empty()) {
                int h = 3 + r.below(12), w = 4 + r.below(40);
                stack.push_back(twOpen(h, w, r.below(twLindim() - 2), r.below(twColdim() - 3),
                                       r.below(2), attrs[r.below(nattrs)]));
            } else if (what == 1 && stack.size() > 1) {
                int i = r.below(static_cast<int>(stack.size()));
                twClose(stack[i]);
                stack.erase(stack.begin() + i);
            } else {
                Wnd* w = stack[r.below(static_cast<int>(stack.size()))];
                std::string t = unescape(words[r.below(9)]);
                if (what < 7)
                    twDisplay(w, r.below(w->height), r.below(w->width), 1 + r.below(20),
                              attrs[r.below(nattrs)], t.c_str(), static_cast<int>(t.size()));
                else if (what == 7)
                    twDrawLine(w, r.below(w->height), r.below(w->width), r.below(30), r.below(11),
                               attrs[r.below(nattrs)]);
                else if (what == 8)
                    twDisplayLine(w, r.below(w->height), r.below(w->width), r.below(4), r.below(20),
                                  0);
                else
                    twErase(w, r.below(w->height), 1 + r.below(3));
            }
        }
        for (size_t i = stack.size(); i-- > 0;)
            twRefresh(stack[i]);
        twRefresh(back);
        twRefresh(nullptr);
        if (r.below(3) == 0 && !stack.empty())
            twSetcursor(stack.back(), 0, 0, 0);
        twDump();
        logLine("mark step " + std::to_string(step));
        std::string go = dir + "/go";
        while (access(go.c_str(), F_OK) != 0) {
            sigPoll();
            usleep(5000);
        }
        unlink(go.c_str());
    }
    for (Wnd* w : stack)
        twClose(w);
    twClose(back);
}

const char* keyName(int code) {
    for (const KeyNames* k = keyDef; k->code != 0; k++)
        if (k->code == code)
            return k->name;
    return "";
}

void run(const std::string& line) {
    std::istringstream in(line);
    std::string cmd, w;
    in >> cmd;
    if (cmd.empty() || cmd[0] == '#')
        return;
    if (cmd == "init") {
        logLine("init " + std::to_string(twInit()));
    } else if (cmd == "open") {
        in >> w;
        int l = num(in), c = num(in), y = num(in), x = num(in), b = num(in);
        windows[w] = twOpen(l, c, y, x, b, static_cast<uint32_t>(num(in)));
    } else if (cmd == "close") {
        in >> w;
        twClose(windows[w]);
        windows.erase(w);
    } else if (cmd == "queue") {
        in >> w;
        twRefresh(windows[w]);
    } else if (cmd == "refresh") {
        twRefresh(nullptr);
    } else if (cmd == "text") {
        in >> w;
        int r = num(in), c = num(in), width = num(in);
        uint32_t a = static_cast<uint32_t>(num(in));
        std::string rest;
        std::getline(in, rest);
        std::string t = unescape(rest.empty() ? rest : rest.substr(1));
        twDisplay(windows[w], r, c, width, a, t.c_str(), static_cast<int>(t.size()));
    } else if (cmd == "line") {
        in >> w;
        int r = num(in), c = num(in), n = num(in), p = num(in);
        twDrawLine(windows[w], r, c, n, p, static_cast<uint32_t>(num(in)));
    } else if (cmd == "dline") {
        in >> w;
        int r = num(in), c = num(in), d = num(in), n = num(in);
        twDisplayLine(windows[w], r, c, d, n, static_cast<uint32_t>(num(in)));
    } else if (cmd == "erase") {
        in >> w;
        std::string t;
        if (in >> t) {
            int r = std::strtol(t.c_str(), nullptr, 0);
            twErase(windows[w], r, num(in));
        } else {
            twErase(windows[w]);
        }
    } else if (cmd == "eol") {
        in >> w;
        int r = num(in);
        twClearToEol(windows[w], r, num(in));
    } else if (cmd == "cursor") {
        in >> w;
        int r = num(in);
        twSetcursor(windows[w], 0, r, num(in));
    } else if (cmd == "redraw") {
        twRedraw();
    } else if (cmd == "term") {
        twSetTerm();
    } else if (cmd == "bell") {
        twBell();
    } else if (cmd == "user") {
        twUser(num(in));
    } else if (cmd == "dump") {
        twDump();
    } else if (cmd == "raw") {
        ttySetRaw();
    } else if (cmd == "defer") {
        sigDeferInterrupt();
    } else if (cmd == "mark") {
        std::string rest;
        std::getline(in, rest);
        logLine("mark" + rest);
    } else if (cmd == "wait") {
        in >> w;
        while (access(w.c_str(), F_OK) != 0) {
            sigPoll();
            usleep(10000);
        }
        unlink(w.c_str());
    } else if (cmd == "keys") {
        for (long n = num(in); n > 0; n--) {
            int k = twInkey();
            char text[64];
            std::snprintf(text, sizeof text, "key %#x %s", static_cast<unsigned>(k),
                          k >= 256 ? keyName(k) : "");
            logLine(text);
        }
    } else if (cmd == "tkeys") {
        for (long n = num(in); n > 0; n--)
            logLine("tkey " + std::to_string(ttyInkey()));
    } else if (cmd == "random") {
        int seed = num(in), steps = num(in);
        in >> w;
        randomSteps(seed, steps, w);
    } else if (cmd == "bytes") {
        logLine("bytes " + std::to_string(tcBytesOut));
    } else if (cmd == "spin") {
        for (;;) {
            sigPoll();
            usleep(10000);
        }
    } else if (cmd == "errstop") {  // as the screen layer raises a failed twInit
        rtsSetFormMsg(tcTermName());
        runError(TC_ERR_NOENTRY);
    } else if (cmd == "exit") {
        std::exit(static_cast<int>(num(in)));
    } else {
        logLine("unknown " + cmd);
    }
}

}  // namespace

std::string hex(const char* p, size_t n) {
    std::string h;
    char b[3];
    for (size_t i = 0; i < n; i++) {
        std::snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(p[i]));
        h += b;
    }
    return h.empty() ? "." : h;
}

// The reader and the expansion languages alone, for the oracle tests.
int tools(int argc, char** argv) {
    std::string mode = argv[1];
    if (mode == "--caps" && argc >= 3) {
        if (!tcGetent(argv[2]))
            return 1;
        for (int i = 3; i < argc; i++) {
            char* str = tcGetstr(argv[i]);
            if (str)
                std::printf("%s s %s\n", argv[i], hex(str, std::strlen(str)).c_str());
            else if (tcGetnum(argv[i]) >= 0)
                std::printf("%s n %d\n", argv[i], tcGetnum(argv[i]));
            else if (tcGetflag(argv[i]))
                std::printf("%s f\n", argv[i]);
            else
                std::printf("%s -\n", argv[i]);
            delete[] str;
        }
        return 0;
    }
    if (mode == "--goto" && argc == 5) {
        if (!tcGetent(argv[2]))
            return 1;
        char* cm = tcGetstr("cm");
        char out[TC_SEQMAX];
        int n = tcGoto(cm, std::atoi(argv[3]), std::atoi(argv[4]), out);
        std::printf("%s\n", hex(out, static_cast<size_t>(n)).c_str());
        delete[] cm;
        return 0;
    }
    if (mode == "--expand") {  // lines of HEX P1..P9 on the standard input
        std::string line;
        while (std::getline(std::cin, line)) {
            std::istringstream in(line);
            std::string h;
            in >> h;
            std::string text;
            for (size_t i = 0; i + 1 < h.size(); i += 2)
                text += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
            int params[10] = {};
            for (int i = 1; i < 10 && (in >> params[i]); i++) {
            }
            char out[TC_SEQMAX];
            int n = tcExpand(text.c_str(), params, out);
            std::printf("%s\n", hex(out, static_cast<size_t>(n)).c_str());
        }
        return 0;
    }
    if (mode == "--convert") {
        int missing = 0;
        for (int i = 2; i < argc; i++) {
            std::vector<std::string> lines = tcConvertEntry(argv[i]);
            if (lines.empty()) {
                std::fprintf(stderr, "termdrive: no entry for %s\n", argv[i]);
                missing = 1;
                continue;
            }
            std::string entry = lines[0];
            for (size_t n = 1; n < lines.size(); n++)
                entry += "\\\n\t" + lines[n];
            std::printf("%s\n", entry.c_str());
        }
        return missing;
    }
    return 2;
}

int main(int argc, char** argv) {
    if (argc >= 2 && argv[1][0] == '-' && argv[1][1] == '-')
        return tools(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: termdrive SCRIPT LOG\n");
        return 2;
    }
    logFile = std::fopen(argv[2], "a");
    if (!logFile)
        return 2;
    rtsInit(1, argv);
    logLine("pid " + std::to_string(getpid()));
    std::ifstream script(argv[1]);
    std::string line;
    while (std::getline(script, line))
        run(line);
    logLine("end");
    return 0;
}

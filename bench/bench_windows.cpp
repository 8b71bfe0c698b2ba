// 4GL windows and forms through a pseudo terminal: bytes sent and CPU per
// operation for a window opened, written into and closed over a full
// form, and for a form of 20 fields displayed again.
// bench/ncurses/bench_ncurses_windows.cpp makes the same changes with
// ncurses (newwin, box, mvwaddstr, delwin); bench/windows_table.py runs
// both and prints the comparison.
//
// Counters: bytes = bytes read from the pty per iteration. The terminal is
// TERM=xterm of the staged termcap file (TOVDIR, else the build's stage).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "runtime/progenv.h"
#include "screen/formscreen.h"
#include "screen/options.h"
#include "screen/textline.h"
#include "screen/window.h"
#include "screenbench.h"
#include "termbench.h"
#include "terminal/screen.h"
#include "terminal/termcap.h"
#include "windowbench.h"

using termbench::measure;
using termbench::pty;

namespace {

std::string stage;

// The staged form compiler makes the 20-field form in dir.
void makeForm(const std::string& dir) {
    std::ofstream per(dir + "/cust.per");
    per << "DATABASE formonly\nSCREEN\n{\n";
    for (const std::string& l : windowbench::formLines(true))
        per << l << "\n";
    per << "}\nEND\nATTRIBUTES\n";
    for (int n = 0; n < 20; n++)
        per << "f" << std::to_string(100 + n).substr(1) << " = formonly.v" << n << " TYPE CHAR;\n";
    per << "END\n";
    per.close();
    std::string cmd =
        "cd '" + dir + "' && TOVDIR='" + stage + "' '" + stage + "/bin/tovform' -s cust.per >&2";
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "tovform failed\n");
        std::exit(1);
    }
}

// The screen afresh with the form shown in it.
void startScreen() {
    screenbench::screenWithForm("xterm", "cust");
    windowRefresh();
}

void BM_WindowOverForm(benchmark::State& state) {
    startScreen();
    using namespace windowbench;
    measure(state, [](int64_t i) {
        TovWindow* w = TovWindow::newWindow("w");
        w->border = 1;
        w->wOpen(WIN_LINE, WIN_COLUMN, WIN_HEIGHT, WIN_WIDTH);
        windowDisplayYX(1, 2, windowText(i).c_str(), WND_ATTR_NONE);
        windowRefresh();
        windowClose("w");
        windowRefresh();
    });
}
BENCHMARK(BM_WindowOverForm)->Iterations(10000);

void BM_DisplayForm20Fields(benchmark::State& state) {
    startScreen();
    measure(state, [](int64_t) {
        currWindow->wDisplayForm("cust", WND_ATTR_NONE);
        windowRefresh();
    });
}
BENCHMARK(BM_DisplayForm20Fields)->Iterations(10000);

// The form shown after a cleared screen: every cell of it sent.
void BM_FormOnClearedScreen(benchmark::State& state) {
    startScreen();
    measure(state, [](int64_t) {
        windowClear("screen");
        windowRefresh();
        currWindow->wDisplayForm("cust", WND_ATTR_NONE);
        windowRefresh();
    });
}
BENCHMARK(BM_FormOnClearedScreen)->Iterations(2000);

}  // namespace

int main(int argc, char** argv) {
    const char* top = std::getenv("TOVDIR");
    stage = top ? top : TOV_STAGE_DIR;
    char pattern[] = "/tmp/tov-bench-windows-XXXXXX";
    std::string dir = mkdtemp(pattern);
    makeForm(dir);
    rtsSetSearchPaths(dir.c_str());
    setenv("TERMCAP", (stage + "/etc/termcap").c_str(), 1);
    termbench::ptyAsStandardStreams(24, 80);
    termbench::runReportingOnStderr(&argc, argv);
    windowExit();
    twSetTerm();
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}

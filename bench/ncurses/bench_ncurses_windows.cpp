// The changes of bench/bench_windows.cpp made with ncurses on the same kind
// of pty (TERM=xterm of the ncurses database): a framed window made with
// newwin and box, a text written into it with mvwaddstr, the window deleted
// and what lay below shown again; the form of 20 fields drawn again.
#include <benchmark/benchmark.h>
#include <curses.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "termbench.h"
#include "windowbench.h"

using termbench::measure;
using termbench::pty;

namespace {

SCREEN* curScreen = nullptr;
FILE* ptyOut = nullptr;
FILE* ptyIn = nullptr;

// The form's text with its fields' brackets, as the run-time shows it at
// its form line (line 2 of the screen).
void drawForm() {
    std::vector<std::string> lines = windowbench::formLines(false);
    for (size_t k = 0; k < lines.size(); k++)
        mvaddstr(static_cast<int>(k) + 2, 0, lines[k].c_str());
}

void startScreen() {
    if (curScreen) {
        endwin();
        delscreen(curScreen);
    }
    setenv("TERM", "xterm", 1);
    curScreen = newterm(nullptr, ptyOut, ptyIn);
    set_term(curScreen);
    cbreak();
    noecho();
    leaveok(stdscr, TRUE);
    clear();
    drawForm();
    refresh();
}

void BM_WindowOverForm(benchmark::State& state) {
    startScreen();
    using namespace windowbench;
    measure(state, [](int64_t i) {
        WINDOW* w = newwin(WIN_HEIGHT + 2, WIN_WIDTH + 2, WIN_LINE - 1, WIN_COLUMN - 1);
        leaveok(w, TRUE);
        box(w, 0, 0);
        mvwaddstr(w, 2, 3, windowText(i).c_str());
        wrefresh(w);
        delwin(w);
        touchwin(stdscr);
        refresh();
    });
}
BENCHMARK(BM_WindowOverForm)->Iterations(10000);

void BM_DisplayForm20Fields(benchmark::State& state) {
    startScreen();
    measure(state, [](int64_t) {
        erase();
        drawForm();
        refresh();
    });
}
BENCHMARK(BM_DisplayForm20Fields)->Iterations(10000);

void BM_FormOnClearedScreen(benchmark::State& state) {
    startScreen();
    measure(state, [](int64_t) {
        erase();
        refresh();
        drawForm();
        refresh();
    });
}
BENCHMARK(BM_FormOnClearedScreen)->Iterations(2000);

}  // namespace

int main(int argc, char** argv) {
    pty().open(24, 80);
    ptyOut = fdopen(dup(pty().slave), "w");
    ptyIn = fdopen(dup(pty().slave), "r");
    termbench::runReportingOnStderr(&argc, argv);
    if (curScreen) {
        endwin();
        delscreen(curScreen);
    }
    return 0;
}

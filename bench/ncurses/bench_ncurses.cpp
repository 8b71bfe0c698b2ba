// The changes of bench/bench_terminal.cpp made with ncurses on the same
// kind of pty (TERM=xterm of the ncurses database), for comparison. A
// plain ncurses program: no idlok, so no insert/delete-line scrolling.
#include <benchmark/benchmark.h>
#include <curses.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "termbench.h"

using termbench::measure;
using termbench::pty;

namespace {

// curScreen lets startTerminal end and delete the previous screen before making the next one; the
// two streams are opened in main on duplicates of the pty's slave before any benchmark runs.
SCREEN* curScreen = nullptr;
FILE* ptyOut = nullptr;
FILE* ptyIn = nullptr;

void startTerminal(int lines, int cols) {
    if (curScreen) {
        endwin();
        delscreen(curScreen);
    }
    // Resized before newterm, which takes the screen size from the terminal; TERM stays xterm for
    // every size.
    pty().resize(lines, cols);
    setenv("TERM", "xterm", 1);
    curScreen = newterm(nullptr, ptyOut, ptyIn);
    set_term(curScreen);
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    // clear then refresh sends a full clear, so each benchmark starts from a blank screen.
    clear();
    refresh();
}

// Writes into stdscr only; nothing reaches the pty until a refresh.
void background() {
    for (int y = 0; y < LINES; y++) {
        std::string row = termbench::backgroundRow(y, COLS);
        mvaddnstr(y, 0, row.c_str(), COLS);
    }
}

void BM_TypeCharInField(benchmark::State& state) {
    startTerminal(24, 80);
    background();
    attron(A_UNDERLINE);
    mvhline(5, 20, ' ', 30);
    attroff(A_UNDERLINE);
    move(5, 20);
    refresh();
    measure(state, [&](int64_t i) {
        int p = static_cast<int>(i % 30);
        chtype c = static_cast<chtype>('a' + (i / 30) % 26);
        mvaddch(5, 20 + p, c | A_UNDERLINE);
        move(5, 20 + (p + 1) % 30);
        refresh();
    });
}
BENCHMARK(BM_TypeCharInField);

// The cursor stays where the update leaves it (as in the run-time's).
void BM_CounterInPlace(benchmark::State& state) {
    startTerminal(24, 80);
    background();
    leaveok(stdscr, TRUE);
    refresh();
    measure(state, [&](int64_t i) {
        char text[32];
        // "Count: " is 7 characters and the number is padded to 13, so each write covers all 20
        // cells, as the run-time's display of width 20 does.
        std::snprintf(text, sizeof text, "Count: %-13lld", static_cast<long long>(i % 1000));
        mvaddnstr(5, 10, text, 20);
        refresh();
    });
    leaveok(stdscr, FALSE);
}
BENCHMARK(BM_CounterInPlace)->Iterations(1000);

void scrollList(benchmark::State& state, int width, int border) {
    startTerminal(24, 80);
    background();
    refresh();
    WINDOW* w = newwin(20, width, 2, (80 - width) / 2);
    // The border lies inside the window, so rows start at line and column border.
    if (border)
        box(w, 0, 0);
    int rows = 20 - 2 * border, inner = width - 2 * border;
    auto fill = [&](int first) {
        for (int r = 0; r < rows; r++) {
            std::string t = termbench::listRow(first + r, inner);
            mvwaddnstr(w, r + border, border, t.c_str(), inner);
        }
        // Only the list window is refreshed; stdscr is left as it was.
        wrefresh(w);
    };
    fill(0);
    measure(state, [&](int64_t i) { fill(static_cast<int>(i + 1)); });
    delwin(w);
}
void BM_Scroll20LineWindow(benchmark::State& state) { scrollList(state, 60, 1); }
BENCHMARK(BM_Scroll20LineWindow);
void BM_Scroll20FullWidth(benchmark::State& state) { scrollList(state, 80, 0); }
BENCHMARK(BM_Scroll20FullWidth);

void redraw(benchmark::State& state, int lines, int cols) {
    startTerminal(lines, cols);
    background();
    refresh();
    measure(state, [&](int64_t) {
        // Makes the next refresh clear and repaint the whole screen.
        clearok(curscr, TRUE);
        refresh();
    });
}
void BM_Redraw80x24(benchmark::State& state) { redraw(state, 24, 80); }
BENCHMARK(BM_Redraw80x24);
void BM_Redraw200x60(benchmark::State& state) { redraw(state, 60, 200); }
BENCHMARK(BM_Redraw200x60);

void BM_BoxOpenClose(benchmark::State& state) {
    startTerminal(24, 80);
    background();
    refresh();
    measure(state, [&](int64_t) {
        WINDOW* b = newwin(10, 40, 7, 20);
        box(b, 0, 0);
        wrefresh(b);
        delwin(b);
        // Marks every line of stdscr changed; without it refresh would skip them and the box would
        // stay on the screen.
        touchwin(stdscr);
        refresh();
    });
}
BENCHMARK(BM_BoxOpenClose);

}  // namespace

int main(int argc, char** argv) {
    pty().open(24, 80);
    // fdopen takes over the duplicated descriptors, so pty().slave itself stays open.
    ptyOut = fdopen(dup(pty().slave), "w");
    ptyIn = fdopen(dup(pty().slave), "r");
    termbench::runReportingOnStderr(&argc, argv);
    // Ends the screen the last benchmark left.
    if (curScreen) {
        endwin();
        delscreen(curScreen);
    }
    return 0;
}

// The terminal layer's refresh through a pseudo terminal: bytes sent and
// CPU per refresh for typical changes. bench/ncurses/bench_ncurses.cpp
// makes the same changes with ncurses on the same kind of pty;
// bench/terminal_table.py runs both and prints the comparison.
//
// Counters: bytes = bytes read from the pty per iteration. The terminal is
// TERM=xterm of the staged termcap file (TOVDIR, else the build's stage).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "foundation/file.h"
#include "termbench.h"
#include "terminal/screen.h"
#include "terminal/tcread.h"
#include "terminal/termcap.h"

using termbench::measure;
using termbench::pty;

namespace {

std::string termcapFile;

// Loads the terminal of lines x cols afresh and enters screen mode.
void startTerminal(int lines, int cols) {
    twSetTerm();
    tcUnload();
    pty().resize(lines, cols);
    setenv("TERM", lines == 24 ? "xterm" : "xterm-big", 1);
    if (twInit() != 0) {
        std::fprintf(stderr, "no terminal\n");
        std::exit(1);
    }
    twSetWindow();
}

// A full-screen Wnd holding a screen of text.
Wnd* background() {
    Wnd* w = twOpen(tPhylindim, tPhycoldim, 0, 0, 0, 0);
    for (int y = 0; y < tPhylindim; y++) {
        std::string row = termbench::backgroundRow(y, tPhycoldim);
        twDisplay(w, y, 0, tPhycoldim, 0, row.c_str(), static_cast<int>(row.size()));
    }
    return w;
}

// Repaints with top over under (the Wnd queued first lies on top).
void show(Wnd* top, Wnd* under = nullptr) {
    twRefresh(top);
    if (under)
        twRefresh(under);
    twRefresh(nullptr);
}

void BM_TypeCharInField(benchmark::State& state) {
    startTerminal(24, 80);
    Wnd* scr = background();
    twDisplay(scr, 5, 20, 30, CELL_UNDERLINE, "", 0);
    show(scr);
    twSetcursor(scr, 0, 5, 20);
    measure(state, [&](int64_t i) {
        int p = static_cast<int>(i % 30);
        char c = static_cast<char>('a' + (i / 30) % 26);
        twDisplay(scr, 5, 20 + p, 1, CELL_UNDERLINE, &c, 1);
        show(scr);
        twSetcursor(scr, 0, 5, 20 + (p + 1) % 30);
    });
    twClose(scr);
}
BENCHMARK(BM_TypeCharInField);

void BM_CounterInPlace(benchmark::State& state) {
    startTerminal(24, 80);
    Wnd* scr = background();
    show(scr);
    measure(state, [&](int64_t i) {
        char text[32];
        int n = std::snprintf(text, sizeof text, "Count: %lld", static_cast<long long>(i % 1000));
        twDisplay(scr, 5, 10, 20, 0, text, n);
        show(scr);
    });
    twClose(scr);
}
BENCHMARK(BM_CounterInPlace)->Iterations(1000);

// A list of 18 rows in a bordered 20-line window (or 20 rows in a
// window as wide as the screen) moves up by one row.
void scrollList(benchmark::State& state, int width, int border) {
    startTerminal(24, 80);
    Wnd* scr = background();
    Wnd* w = twOpen(20, width, 2, (80 - width) / 2, border, 0);
    int rows = 20 - 2 * border, inner = width - 2 * border;
    auto fill = [&](int first) {
        for (int r = 0; r < rows; r++) {
            std::string t = termbench::listRow(first + r, inner);
            twDisplay(w, r, 0, inner, 0, t.c_str(), static_cast<int>(t.size()));
        }
        show(w, scr);
    };
    fill(0);
    measure(state, [&](int64_t i) { fill(static_cast<int>(i + 1)); });
    twClose(w);
    twClose(scr);
}
void BM_Scroll20LineWindow(benchmark::State& state) { scrollList(state, 60, 1); }
BENCHMARK(BM_Scroll20LineWindow);
void BM_Scroll20FullWidth(benchmark::State& state) { scrollList(state, 80, 0); }
BENCHMARK(BM_Scroll20FullWidth);

void redraw(benchmark::State& state, int lines, int cols) {
    startTerminal(lines, cols);
    Wnd* scr = background();
    show(scr);
    measure(state, [&](int64_t) { twRedraw(); });
    twClose(scr);
}
void BM_Redraw80x24(benchmark::State& state) { redraw(state, 24, 80); }
BENCHMARK(BM_Redraw80x24);
void BM_Redraw200x60(benchmark::State& state) { redraw(state, 60, 200); }
BENCHMARK(BM_Redraw200x60);

void BM_BoxOpenClose(benchmark::State& state) {
    startTerminal(24, 80);
    Wnd* scr = background();
    show(scr);
    measure(state, [&](int64_t) {
        Wnd* box = twOpen(10, 40, 7, 20, 1, 0);
        show(box, scr);
        twClose(box);
        show(scr);
    });
    twClose(scr);
}
BENCHMARK(BM_BoxOpenClose);

}  // namespace

int main(int argc, char** argv) {
    const char* top = std::getenv("TOVDIR");
    std::string stage = top ? top : TOV_STAGE_DIR;
    // The staged xterm entry, and one of 200 x 60 built on it.
    termcapFile = "/tmp/tov-bench-termcap-" + std::to_string(getpid());
    {
        FILE* in = std::fopen((stage + "/etc/termcap").c_str(), "r");
        FILE* out = std::fopen(termcapFile.c_str(), "w");
        if (!in || !out) {
            std::fprintf(stderr, "cannot read %s/etc/termcap\n", stage.c_str());
            return 1;
        }
        std::fprintf(out, "xterm-big|xterm of 200 x 60:co#200:li#60:tc=xterm:\n");
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, in)) > 0)
            std::fwrite(buf, 1, n, out);
        std::fclose(in);
        std::fclose(out);
    }
    setenv("TERMCAP", termcapFile.c_str(), 1);
    termbench::ptyAsStandardStreams(24, 80);
    termbench::runReportingOnStderr(&argc, argv);
    twSetTerm();
    unlink(termcapFile.c_str());
    return 0;
}

// Shared parts of the two terminal benchmarks (the run-time's and the
// ncurses one): a pseudo terminal whose master side is drained and counted
// by a thread, and the texts of the screens, so that both programs make
// the same changes on the same kind of terminal.
#pragma once

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <type_traits>

namespace termbench {

// A pseudo terminal of lines x cols that becomes the process's standard
// input and output; the old standard output stays open for reports.
class Pty {
public:
    int master = -1, slave = -1;
    std::atomic<long long> bytes{0};
    std::thread drain;

    void open(int lines, int cols) {
        winsize ws = {};
        ws.ws_row = static_cast<unsigned short>(lines);
        ws.ws_col = static_cast<unsigned short>(cols);
        if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
            std::perror("openpty");
            std::exit(1);
        }
        // Bytes pass the line discipline as they are, for both programs.
        termios t;
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        // BENCH_TRACE names a file that gets every byte, to see what was sent.
        const char* trace = std::getenv("BENCH_TRACE");
        FILE* copy = trace ? std::fopen(trace, "w") : nullptr;
        drain = std::thread([this, copy] {
            char buf[65536];
            for (;;) {
                ssize_t n = read(master, buf, sizeof buf);
                if (n <= 0)
                    return;
                bytes += n;
                if (copy) {
                    std::fwrite(buf, 1, static_cast<size_t>(n), copy);
                    std::fflush(copy);
                }
            }
        });
        drain.detach();
    }
    void resize(int lines, int cols) {
        winsize ws = {};
        ws.ws_row = static_cast<unsigned short>(lines);
        ws.ws_col = static_cast<unsigned short>(cols);
        ioctl(slave, TIOCSWINSZ, &ws);
    }
    // Waits until everything written so far has been read, and returns the
    // count.
    long long settle() {
        tcdrain(slave);
        long long last = -1;
        while (last != bytes.load()) {
            last = bytes.load();
            usleep(2000);
        }
        return last;
    }
};

inline Pty& pty() {
    static Pty p;
    return p;
}

// The pty of lines x cols as the process's standard input and output (the
// run-time's terminal).
inline void ptyAsStandardStreams(int lines, int cols) {
    pty().open(lines, cols);
    dup2(pty().slave, 0);
    dup2(pty().slave, 1);
}

// Runs the benchmarks with their report on the standard error, since the
// standard output may be the terminal under test.
inline void runReportingOnStderr(int* argc, char** argv) {
    benchmark::Initialize(argc, argv);
    benchmark::ConsoleReporter console;
    console.SetOutputStream(&std::cerr);
    console.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&console);
}

// Runs the benchmark loop and reports the bytes written to the terminal
// per iteration; a step that takes an argument gets the iteration number.
template <class F>
void measure(benchmark::State& state, F step) {
    long long before = pty().settle();
    int64_t n = 0;
    for (auto _ : state) {
        if constexpr (std::is_invocable_v<F, int64_t>)
            step(n++);
        else
            step();
    }
    long long after = pty().settle();
    state.counters["bytes"] =
        benchmark::Counter(static_cast<double>(after - before), benchmark::Counter::kAvgIterations);
}

// The text of row y of a screen full of text (cols wide).
inline std::string backgroundRow(int y, int cols) {
    static const char* words[] = {"customer",   "order", "12.50", "stock",  "Main Street", "paid",
                                  "1998-03-07", "item",  "  ",    "total:", "Smith",       "#4711"};
    std::string s;
    for (int i = 0; s.size() < static_cast<size_t>(cols); i++)
        s += std::string(words[(y * 7 + i * 3) % 12]) + " ";
    return s.substr(0, static_cast<size_t>(cols));
}

// Row n of a list that scrolls (width wide).
inline std::string listRow(int n, int width) {
    char text[256];
    std::snprintf(text, sizeof text, "%6d  %-12s %-14s %8d.%02d  %s", n,
                  (n % 3) ? "Smith & Co" : "Jones Ltd", (n % 5) ? "Hamburg" : "Rotterdam",
                  n * 37 % 10000, n % 100, (n % 2) ? "open" : "paid");
    std::string s = text;
    s.resize(static_cast<size_t>(width), ' ');
    return s;
}

}  // namespace termbench

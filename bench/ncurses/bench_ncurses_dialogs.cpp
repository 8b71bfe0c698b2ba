// The edits of bench/bench_dialogs.cpp made with the ncurses form library
// on the same kind of pty (TERM=xterm of the ncurses database, 60 x 132):
// a form of n fields posted on stdscr, the keys read with wgetch (which
// brings the screen up to date before each key, as the run-time does) and
// handed to form_driver: letters, BackSpace as REQ_DEL_PREV, Tab as
// REQ_NEXT_FIELD; F1 ends the run.
#include <benchmark/benchmark.h>
#include <curses.h>
#include <form.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "dialogbench.h"
#include "termbench.h"

using termbench::measure;
using termbench::pty;

namespace {

SCREEN* curScreen = nullptr;
FILE* ptyOut = nullptr;
FILE* ptyIn = nullptr;
FORM* form = nullptr;
std::vector<FIELD*> fields;

void endForm() {
    if (form) {
        unpost_form(form);
        free_form(form);
        form = nullptr;
    }
    for (FIELD* f : fields)
        if (f)
            free_field(f);
    fields.clear();
}

void startForm(int n) {
    endForm();
    if (curScreen) {
        endwin();
        delscreen(curScreen);
    }
    setenv("TERM", "xterm", 1);
    curScreen = newterm(nullptr, ptyOut, ptyIn);
    set_term(curScreen);
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    clear();
    std::vector<std::string> lines = dialogbench::formLines(n, false);
    for (size_t k = 0; k < lines.size(); k++)
        mvaddstr(static_cast<int>(k) + dialogbench::FORM_LINE, 0, lines[k].c_str());
    for (int i = 0; i < n; i++) {
        FIELD* f = new_field(1, dialogbench::FIELD_WIDTH,
                             dialogbench::FORM_LINE + dialogbench::fieldLine(i),
                             dialogbench::fieldColumn(i), 0, 0);
        field_opts_off(f, O_AUTOSKIP);
        set_field_back(f, A_NORMAL);
        fields.push_back(f);
    }
    fields.push_back(nullptr);
    form = new_form(fields.data());
    set_form_win(form, stdscr);
    set_form_sub(form, stdscr);
    post_form(form);
    refresh();
}

void runKeys(const std::string& keys) {
    if (write(pty().master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        std::exit(1);
    for (;;) {
        int ch = wgetch(stdscr);
        if (ch == KEY_F(1))
            return;
        if (ch == '\t')
            form_driver(form, REQ_NEXT_FIELD);
        else if (ch == KEY_BACKSPACE || ch == 127)
            form_driver(form, REQ_DEL_PREV);
        else
            form_driver(form, ch);
    }
}

void BM_Typing(benchmark::State& state) {
    startForm(static_cast<int>(state.range(0)));
    std::string keys = dialogbench::typingKeys();
    runKeys(keys);
    measure(state, [&] { runKeys(keys); });
}
BENCHMARK(BM_Typing)->Arg(10)->Arg(50)->Arg(200)->Iterations(300);

void BM_Moving(benchmark::State& state) {
    startForm(static_cast<int>(state.range(0)));
    std::string keys = dialogbench::movingKeys();
    runKeys(keys);
    measure(state, [&] { runKeys(keys); });
}
BENCHMARK(BM_Moving)->Arg(10)->Arg(50)->Arg(200)->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
    pty().open(dialogbench::LINES, dialogbench::COLUMNS);
    ptyOut = fdopen(dup(pty().slave), "w");
    ptyIn = fdopen(dup(pty().slave), "r");
    termbench::runReportingOnStderr(&argc, argv);
    endForm();
    if (curScreen) {
        endwin();
        delscreen(curScreen);
    }
    return 0;
}

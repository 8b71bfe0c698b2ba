// INPUT through a pseudo terminal: bytes sent and CPU per key for typing
// into one field of a form of 10, 50 and 200 fields, and for moving from
// field to field with Tab. The keys are written into the pty as a
// terminal would send them; the dialog reads and decodes them itself.
// bench/ncurses/bench_ncurses_dialogs.cpp makes the same edits with the
// ncurses form library; bench/dialogs_table.py runs both and prints the
// comparison per key.
//
// Counters: bytes = bytes read from the pty per run of dialogbench::KEYS
// keys. The terminal is xterm of the staged termcap file at 60 x 132.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "dialogbench.h"
#include "dialogs/dialogf.h"
#include "dialogs/input.h"
#include "runtime/progenv.h"
#include "screen/formscreen.h"
#include "screen/options.h"
#include "screen/window.h"
#include "screenbench.h"
#include "termbench.h"
#include "terminal/keycodes.h"
#include "terminal/keyval.h"
#include "terminal/screen.h"
#include "terminal/termcap.h"
#include "values/field.h"

using screenbench::runKeys;
using termbench::measure;
using termbench::pty;

namespace {

std::string stage, dir;

// The staged form compiler makes the form of n fields in dir.
void makeForm(int fields) {
    std::string name = "f" + std::to_string(fields);
    std::ofstream per(dir + "/" + name + ".per");
    per << "DATABASE formonly\nSCREEN\n{\n";
    for (const std::string& l : dialogbench::formLines(fields, true))
        per << l << "\n";
    per << "}\nEND\nATTRIBUTES\n";
    for (int n = 0; n < fields; n++)
        per << dialogbench::tag(n) << " = formonly.v" << n << " TYPE CHAR;\n";
    per << "END\n";
    per.close();
    std::string cmd = "cd '" + dir + "' && TOVDIR='" + stage + "' '" + stage + "/bin/tovform' -s " +
                      name + ".per >&2";
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "tovform failed\n");
        std::exit(1);
    }
}

// The variables of the INPUT.
struct Variable {
    FieldType type{TY_CHAR, dialogbench::FIELD_WIDTH + 1, 0, nullptr, nullptr};
    char store[dialogbench::FIELD_WIDTH + 1] = {};
    Field field{};
};
std::vector<std::unique_ptr<Variable>> variables;

// The screen afresh with the form of n fields and INPUT running on it:
// every field a variable, INPUT WRAP, ON KEY (F1) as event 1.
DialogInput* startInput(int fields) {
    screenbench::screenWithForm("xterm-big", ("f" + std::to_string(fields)).c_str());
    optionsSet(OPT_INPUT_WRAP, 1);
    auto* d = new DialogInput(0);
    variables.clear();
    for (int n = 0; n < fields; n++) {
        variables.push_back(std::make_unique<Variable>());
        Variable& v = *variables.back();
        v.type.ftInitField(&v.field, v.store);
        d->registerTarget(&v.field);
    }
    for (int n = 0; n < fields; n++)
        if (d->registerFormField(("v" + std::to_string(n)).c_str(), 0, n == fields - 1) != 0) {
            std::fprintf(stderr, "fields do not bind\n");
            std::exit(1);
        }
    d->registerKey(KC_F1, 1);
    d->dSetupKeys();
    d->status = 0;
    windowRefresh();
    return d;
}

void BM_Typing(benchmark::State& state) {
    DialogInput* d = startInput(static_cast<int>(state.range(0)));
    std::string keys = dialogbench::typingKeys();
    runKeys(d, keys);  // the start of the statement is not measured
    measure(state, [&] { runKeys(d, keys); });
    delete d;
}
BENCHMARK(BM_Typing)->Arg(10)->Arg(50)->Arg(200)->Iterations(300);

void BM_Moving(benchmark::State& state) {
    DialogInput* d = startInput(static_cast<int>(state.range(0)));
    std::string keys = dialogbench::movingKeys();
    runKeys(d, keys);
    measure(state, [&] { runKeys(d, keys); });
    delete d;
}
BENCHMARK(BM_Moving)->Arg(10)->Arg(50)->Arg(200)->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
    const char* top = std::getenv("TOVDIR");
    stage = top ? top : TOV_STAGE_DIR;
    char pattern[] = "/tmp/tov-bench-dialogs-XXXXXX";
    dir = mkdtemp(pattern);
    for (int n : {10, 50, 200})
        makeForm(n);
    rtsSetSearchPaths(dir.c_str());
    // The staged xterm entry at the benchmark's size.
    std::ifstream staged(stage + "/etc/termcap");
    std::ofstream termcap(dir + "/termcap");
    termcap << "xterm-big|xterm of 60 x 132:co#" << dialogbench::COLUMNS << ":li#"
            << dialogbench::LINES << ":tc=xterm:\n"
            << staged.rdbuf();
    termcap.close();
    setenv("TERMCAP", (dir + "/termcap").c_str(), 1);
    KeyVal::init();
    termbench::ptyAsStandardStreams(dialogbench::LINES, dialogbench::COLUMNS);
    termbench::runReportingOnStderr(&argc, argv);
    windowExit();
    twSetTerm();
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}

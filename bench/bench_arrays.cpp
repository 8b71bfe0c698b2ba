// The array dialogs through a pseudo terminal: bytes sent and CPU per key
// for DISPLAY ARRAY over 1,000, 100,000 and 1,000,000 rows, scrolling
// page by page (PgDn, PgUp) and row by row (Down, Up), which should not
// depend on the array's size; and INPUT ARRAY inserting a row at the top
// of 100,000 rows (and deleting it again). The keys are written into the
// pty as a terminal sends them; the dialog reads and decodes them itself;
// an ON KEY (F5) at the end of each run hands control back.
// bench/arrays_table.py runs it and prints the table per key.
//
// Counters: bytes = bytes read from the pty per run; keys = keys per run.
// The screen array has 10 lines of three fields on an xterm of 24 x 80.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/array.h"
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
using termbench::pty;

namespace {

constexpr int LINES = 24, COLUMNS = 80, PAGE = 10;

std::string stage, dir;

void makeForm() {
    std::ofstream per(dir + "/rows.per");
    per << "DATABASE formonly\nSCREEN\n{\n Number    Name         Amount\n";
    for (int i = 0; i < PAGE; i++)
        per << "[n       ] [nm        ] [amt       ]\n";
    per << "}\nEND\nATTRIBUTES\nn = formonly.n TYPE INTEGER;\nnm = formonly.nm TYPE CHAR;\n"
        << "amt = formonly.amt TYPE DECIMAL(10,2);\nEND\nINSTRUCTIONS\n"
        << "SCREEN RECORD sa[" << PAGE << "] (formonly.n, formonly.nm, formonly.amt)\nEND\n";
    per.close();
    std::string cmd =
        "cd '" + dir + "' && TOVDIR='" + stage + "' '" + stage + "/bin/tovform' -s rows.per >&2";
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "tovform failed\n");
        std::exit(1);
    }
}

// ARRAY[size] OF RECORD(n INTEGER, nm CHAR(10), amt DECIMAL(10,2)).
struct Rows {
    FieldType intType{TY_INTEGER, 4, 0, nullptr, nullptr};
    FieldType charType{TY_CHAR, 11, 0, nullptr, nullptr};
    FieldType decType{TY_DECIMAL, DECIMAL_SIZE, qualDecMake(10, 2), nullptr, nullptr};
    Member members[3] = {{0, &intType, "n"}, {4, &charType, "nm"}, {16, &decType, "amt"}};
    FieldType recordType{TY_RECORD, 40, 3, nullptr, members};
    FieldType arrayType{TY_ARRAY, 0, 0, &recordType, nullptr};
    std::vector<char> store;
    Field field{};

    explicit Rows(int size) {
        arrayType.len = 40 * size;
        arrayType.qual = size;
        store.assign(static_cast<size_t>(40) * static_cast<size_t>(size), 0);
        field = Field{store.data(), &arrayType};
        for (int i = 0; i < size; i++) {
            Field e, m;
            if (field.doSubArr(i, e) != 0)
                std::exit(1);
            (void)e.doMember(0, m);  // in range: the record has three members
            fieldStore<int32_t>(m.data, i + 1);
            (void)e.doMember(1, m);
            // Rows that differ in every field (as real rows do), in texts of
            // one width whatever the row, so that the sizes compare.
            uint32_t h = static_cast<uint32_t>(i + 1) * 2654435761u;
            char name[16];
            std::snprintf(name, sizeof name, "n%08x", h);
            (void)m.assignChar(name);
            (void)e.doMember(2, m);
            char amount[32];
            std::snprintf(amount, sizeof amount, "%u.%02u", 1000 + h % 9000, h % 100);
            (void)m.assignChar(amount);
        }
    }
};

// The screen afresh with the form, and the array dialog on it.
template <class D>
D* start(Rows& rows, int count, int input) {
    screenbench::screenWithForm("xterm", "rows");
    DialogDisplayArray::glbArrCount = count;
    D* d;
    if constexpr (std::is_same_v<D, DialogInputArray>)
        d = new D(&rows.field, 0);
    else
        d = new D(&rows.field);
    (void)input;
    if (d->registerFormField("sa.*", 0, 1) != 0) {
        std::fprintf(stderr, "fields do not bind\n");
        std::exit(1);
    }
    d->registerKey(kcFunction(5), 1);
    d->dSetupKeys();
    d->status = 0;
    return d;
}

const std::string F5 = "\x1b[15~", DOWN = "\x1bOB", UP = "\x1bOA", PGDN = "\x1b[6~",
                  PGUP = "\x1b[5~", F1 = "\x1bOP", F2 = "\x1bOQ";

std::string repeat(const std::string& key, int n) {
    std::string s;
    for (int i = 0; i < n; i++)
        s += key;
    return s;
}

template <class F>
void measure(benchmark::State& state, int keys, F step) {
    termbench::measure(state, step);
    state.counters["keys"] = keys;
}

// Keys of one run: forwards and back again, so that every run starts
// where the last one began; the middle of the array, away from its ends.
void scroll(benchmark::State& state, const std::string& forward, const std::string& back) {
    int size = static_cast<int>(state.range(0));
    Rows rows(size);
    auto* d = start<DialogDisplayArray>(rows, size, 0);
    runKeys(d, F5);  // the start of the statement is not measured
    d->setCurrLine(PAGE, size / 2);
    std::string keys = repeat(forward, 20) + repeat(back, 20) + F5;
    runKeys(d, keys);
    measure(state, 41, [&] { runKeys(d, keys); });
    delete d;
}

void BM_DisplayArrayPage(benchmark::State& state) { scroll(state, PGDN, PGUP); }
BENCHMARK(BM_DisplayArrayPage)->Arg(1000)->Arg(100000)->Arg(1000000)->Iterations(50);

void BM_DisplayArrayRow(benchmark::State& state) { scroll(state, DOWN, UP); }
BENCHMARK(BM_DisplayArrayRow)->Arg(1000)->Arg(100000)->Arg(1000000)->Iterations(50);

// INPUT ARRAY WITHOUT DEFAULTS: insert a row at the top (F1) and delete it
// again (F2); both move every row of the array.
void BM_InputArrayInsertAtTop(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    Rows rows(count + 1);
    auto* d = start<DialogInputArray>(rows, count, 1);
    runKeys(d, F5);
    std::string keys = F1 + F2 + F5;
    runKeys(d, keys);
    measure(state, 3, [&] { runKeys(d, keys); });
    delete d;
}
BENCHMARK(BM_InputArrayInsertAtTop)->Arg(1000)->Arg(100000)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    const char* top = std::getenv("TOVDIR");
    stage = top ? top : TOV_STAGE_DIR;
    char pattern[] = "/tmp/tov-bench-arrays-XXXXXX";
    dir = mkdtemp(pattern);
    makeForm();
    rtsSetSearchPaths(dir.c_str());
    setenv("TERMCAP", (stage + "/etc/termcap").c_str(), 1);
    KeyVal::init();
    termbench::ptyAsStandardStreams(LINES, COLUMNS);
    termbench::runReportingOnStderr(&argc, argv);
    windowExit();
    twSetTerm();
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}

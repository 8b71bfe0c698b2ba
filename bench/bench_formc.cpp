// The form compiler and the compiled-form reader: a generated form of N
// fields (500 by default) on screens of 25 lines, ten fields a line, with
// attributes on every field and 20 screen records over them; compiled
// whole, then its compiled file loaded again and again.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "forms/formfile.h"
#include "tools/formc/formc.h"

namespace {

const std::string& workDir() {
    static std::string dir = [] {
        char pattern[] = "/tmp/bench-formc-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    return dir;
}

// Writes the source of a form of n fields and returns its path.
std::string generate(int n) {
    std::string src = "DATABASE FORMONLY\n";
    for (int f = 0; f < n; f++) {
        if (f % 250 == 0)
            src += f == 0 ? "SCREEN\n{\n" : "}\nSCREEN\n{\n";
        char tag[16];
        snprintf(tag, sizeof tag, "[f%03d ]", f);
        src += tag;
        src += f % 10 == 9 || f == n - 1 ? "\n" : " ";
    }
    src += "}\nATTRIBUTES\n";
    for (int f = 0; f < n; f++) {
        char line[256];
        snprintf(line, sizeof line,
                 "f%03d = formonly.c%03d TYPE INTEGER, COMMENTS = \"field %d\", "
                 "INCLUDE = (1 TO 9, 20, NULL), COLOR = RED WHERE f%03d > 5, AUTONEXT;\n",
                 f, f, f, f);
        src += line;
    }
    src += "INSTRUCTIONS\n";
    int per = n / 20;
    for (int r = 0; r < 20; r++) {
        src += "SCREEN RECORD r" + std::to_string(r) + " (";
        for (int m = 0; m < per; m++) {
            char member[32];
            snprintf(member, sizeof member, "%sformonly.c%03d", m ? ", " : "", r * per + m);
            src += member;
        }
        src += ")\n";
    }
    std::string path = workDir() + "/gen" + std::to_string(n) + ".per";
    FILE* f = fopen(path.c_str(), "w");
    fwrite(src.data(), 1, src.size(), f);
    fclose(f);
    return path;
}

// The compiled file of a generated form of n fields.
std::string compiled(int n) {
    std::string per = generate(n);
    if (formcCompile(per.c_str(), nullptr, true) != 0)
        abort();
    return per.substr(0, per.size() - 4) + ".pzf";
}

void BM_Compile(benchmark::State& state) {
    std::string per = generate(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (formcCompile(per.c_str(), nullptr, true) != 0)
            state.SkipWithError("compile failed");
}
BENCHMARK(BM_Compile)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
    std::string pzf = compiled(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Form form(Ident("bench"));
        if (form.foLoad(pzf.c_str(), 0) != 0)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(form.screenFields);
    }
}
// 1,000 loads of the 500-field form; the other sizes show how loading grows.
BENCHMARK(BM_Load)->Arg(500)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load)->Arg(250)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

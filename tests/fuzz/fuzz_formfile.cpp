// The compiled-form reader on arbitrary files: every file loads or is
// refused with an error, for the terminal and for the front end. What
// loaded is saved, and two more rounds of loading and saving give the
// first save back (a load reverses lists of key labels).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "forms/formfile.h"

namespace {

std::string dir;

std::string slurp(const std::string& path) {
    std::string s;
    FILE* f = fopen(path.c_str(), "r");
    if (f == nullptr)
        return s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    fclose(f);
    return s;
}

// Loads in and saves to out: 0 when both went well.
int round(const std::string& in, const std::string& out) {
    Form f(Ident("f"));
    foWidestLine = 0;
    if (f.foLoad(in.c_str(), 0) != 0)
        return -1;
    return f.foSave(out.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (dir.empty()) {
        char pattern[] = "/tmp/fuzz-formfile-XXXXXX";
        dir = mkdtemp(pattern);
    }
    std::string in = dir + "/in.pzf", a = dir + "/a.pzf", b = dir + "/b.pzf", c = dir + "/c.pzf";
    FILE* f = fopen(in.c_str(), "w");
    fwrite(data, 1, size, f);
    fclose(f);
    {
        Form gui(Ident("gui"));
        gui.foLoad(in.c_str(), 1);
    }
    if (round(in, a) != 0)
        return 0;
    if (round(a, b) != 0 || round(b, c) != 0)
        abort();  // a file this writer wrote must load and save again
    if (slurp(a) != slurp(c))
        abort();
    return 0;
}

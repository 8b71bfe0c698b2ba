// The p-code loader on arbitrary bytes: every input must load or end in a
// loader error, and linking what loaded must not go wrong either.
#include <cstdint>
#include <vector>

#include "pcode/glob.h"
#include "pcode/load.h"
#include "pcode/module.h"
#include "runtime/ext.h"
#include "tools/tovrun/rtsfunc.h"

namespace {

struct LoadFailed {};

void throwingLoadError(int, int, const char*, const char*, const char*) { throw LoadFailed(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        Load::errorProc = throwingLoadError;
        Ext::registerF(rtsFunctions);
        return true;
    }();
    (void)ready;
    Load::reset();
    Glob::globInit();
    std::vector<uint8_t> image(data, data + size);
    try {
        Load::loadImage("fuzz.pzm", image.data(), int(image.size()));
        for (Module* m = Module::first; m; m = m->next)
            m->mLink(1);
    } catch (const LoadFailed&) {
    }
    return 0;
}

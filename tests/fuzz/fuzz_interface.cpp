// Fuzz target: resource text as the runner's start-up reads it (profile and
// interface file: the templates, "ResVersion", "tovrun.defaults"), and the
// same bytes as a character-table file.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/res.h"
#include "frontend/gicmd.h"
#include "frontend/ui.h"

static std::string tablePath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/fuzz_interface." + std::to_string(getpid()) +
           ".ct";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    Res::resLoadText(text, size);
    const char* missing = nullptr;
    if (giTakeTemplates(&missing) == 0) {
        for (int i = 0; i < giCmdCount; i++)
            if (!giGetCap(static_cast<GiCmd>(i)))
                std::abort();
    }
    giExpandDefaults(Res::resGet("tovrun.defaults"));

    static const std::string path = tablePath();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        int rc = Ui::setCharTable(path.c_str());
        if ((rc == 0) != (size >= 512))
            std::abort();
        unlink(path.c_str());
    }
    return 0;
}

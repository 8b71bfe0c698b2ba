// The form compiler on arbitrary sources: scanner, parser and the walk that
// builds the form, then the compiled form written and read back. Nothing
// may crash or hang; a form that was written must load again. A schema
// "stores" is at hand for DATABASE sections.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "forms/formfile.h"
#include "foundation/errlist.h"
#include "tools/formc/build.h"
#include "tools/formc/formc.h"
#include "tools/formc/parser.h"

namespace {

std::string dir;

void put(const std::string& name, const std::string& text) {
    FILE* f = fopen((dir + "/" + name).c_str(), "w");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (dir.empty()) {
        char pattern[] = "/tmp/fuzz-formc-XXXXXX";
        dir = mkdtemp(pattern);
        put("stores.sch",
            "customer^num^262^4\ncustomer^name^0^15\norders^num^2^4\n"
            "orders^total^8^2050\n");
        put("stores.val", "customer^name^INCLUDE^\"a\" TO \"m\", NULL\ncustomer^name^SHIFT^UP\n");
        put("stores.att", "orders^total^0^3^Y^N^Y^x^\"$$#.##\"^y\n");
    }
    // Deeper nesting than this fills the parser's stack, an internal error.
    if (size > 4096)
        return 0;
    put("f.per", std::string(reinterpret_cast<const char*>(data), size));
    std::string source = dir + "/f.per", output = dir + "/f.pzf";
    errClear();
    foWidestLine = 0;
    NodeArena arena;
    Node* root = parseFormFile(source.c_str(), arena);
    if (root == nullptr || errCount() > 0)
        return 0;
    Form form(Ident("formFile.."));
    FormBuild builder(form, dir.c_str());
    try {
        builder.build(root);
    } catch (const FormcStop&) {
        return 0;
    }
    formcCompleteRecords(form);
    if (form.foSave(output.c_str()) != 0)
        return 0;
    Form back(Ident("back"));
    if (back.foLoad(output.c_str(), 1) != 0)
        abort();
    return 0;
}

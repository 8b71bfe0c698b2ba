// The schema model's readers on arbitrary files: the input is split at the
// first two NUL bytes into the schema, value and attribute files; every
// column's range text is made afterwards.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/sqlschema.h"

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
        char pattern[] = "/tmp/fuzz-schema-XXXXXX";
        dir = mkdtemp(pattern);
    }
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string parts[3];
    size_t at = 0;
    for (int i = 0; i < 3; i++) {
        size_t end = i < 2 ? input.find('\0', at) : std::string::npos;
        parts[i] = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? input.size() : end + 1;
    }
    put("db.sch", parts[0]);
    put("db.val", parts[1]);
    put("db.att", parts[2]);
    SqlDatabase db(Ident("db"));
    if (db.sdLoad((dir + "/db.sch").c_str()) != 0)
        return 0;
    for (SqlTable* t = db.tables; t != nullptr; t = t->next)
        for (SqlColumn* c = t->columns; c != nullptr; c = c->next) {
            std::string range;
            c->getRangeStr(range);
            (void)(c->charLength() + c->decLength() + c->decPrec());
            (void)sqlTypeName(c->type);
        }
    return 0;
}

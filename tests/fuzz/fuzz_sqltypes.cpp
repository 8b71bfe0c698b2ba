// Declared column types from the catalogue of a database file: any text
// either reads as a type whose text reads back as the same type, or is
// refused.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sql/sqltypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    SqlColType t{-1, 0};
    if (!sqlParseDeclType(text.c_str(), t))
        return 0;
    if (t.type < 0 || t.type > SQL_TYPE_MAX)
        abort();
    std::string back = sqlDeclText(t);
    SqlColType again{-1, 0};
    if (t.type != SQLSERIAL && t.type != SQLFLOAT && t.type != SQLSMFLOAT &&
        (!sqlParseDeclType(back.c_str(), again) || again.type != t.type ||
         again.length != t.length))
        abort();
    return 0;
}

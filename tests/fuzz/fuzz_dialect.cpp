// The statement rewrite of the SQLite back-end on any statement text: the
// checks that refuse a statement, the rewrite itself over a catalogue of a
// table and a view, and the reading of stored CREATE TABLE and CREATE VIEW
// texts. None may read or write out of bounds, and the tokens always give
// back the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sql/informix/ixdialect.h"
#include "sql/informix/ixlex.h"
#include "sql/informix/ixvalues.h"
#include "sql/informix/ixviews.h"

namespace {

IxCatalog catalog() {
    IxCatalog c;
    c.table = [](const std::string& table, std::vector<IxTableColumn>& columns, int& serial) {
        if (table != "t" && table != "v")
            return false;
        columns = {{"id", {SQLSERIAL, 4}},
                   {"order", {SQLCHAR, 10}},
                   {"d", {SQLDATE, 4}},
                   {"ts", {SQLDTIME, 0x0E0A}},
                   {"amount", {SQLDECIMAL, 10 << 8 | 2}}};
        serial = 0;
        return true;
    };
    c.literal = ixLiteral;
    c.database = [] { return std::string("shop"); };
    c.view = [](const std::string& name, std::string& sql) {
        if (name != "v")
            return false;
        sql =
            "create view v (num, who, twice) as select id, x.\"order\", amount * 2 from t x "
            "where d > '2024-01-01'";
        return true;
    };
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string joined;
    for (const IxToken& t : ixTokenize(text))
        joined += t.text;
    if (joined != text)
        abort();
    static const IxCatalog c = catalog();
    std::string why, single;
    ixRefused(text, why);
    ixSingle(text, single);
    IxStatement s;
    ixRewrite(text, s, c);
    ixRewrite(single, s, c);
    IxTableDef def;
    ixParseTable(text, def);
    IxView view;
    ixParseView(text, c, view);
    return 0;
}

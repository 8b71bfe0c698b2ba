// The rewriting of statement texts for SQLite on arbitrary text: the
// tokens join back to the text, and the dialect's rewrite and the
// arithmetic pass end (any nesting, any length) with a text or an error;
// so do the checks that refuse a statement and the reading of stored
// CREATE TABLE and CREATE VIEW texts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sql/informix/ixarith.h"
#include "sql/informix/ixdialect.h"
#include "sql/informix/ixlex.h"
#include "sql/informix/ixvalues.h"
#include "sql/informix/ixviews.h"

namespace {

// One table of every kind of column: t (id serial, d decimal(10,2),
// f decimal(30,2) held as floating point, n char(5), w date, dt datetime
// year to second, iv interval day(3) to hour) and u, whose serial SQLite
// does not number.
IxCatalog catalog() {
    IxCatalog c;
    c.table = [](const std::string& table, std::vector<IxTableColumn>& columns, int& serial) {
        serial = -1;
        if (table == "u") {
            columns = {{"id", {SQLSERIAL, 4}, false, 100},
                       {"f", {SQLDECIMAL, 30 << 8 | 2}, true, 0}};
            return true;
        }
        if (table != "t")
            return false;
        columns = {{"id", {SQLSERIAL, 4}},
                   {"d", {SQLDECIMAL, 10 << 8 | 2}},
                   {"f", {SQLDECIMAL, 30 << 8 | 2}, true, 0},
                   {"n", {SQLCHAR, 5}},
                   {"w", {SQLDATE, 4}},
                   {"dt", {SQLDTIME, 0x0E0A}},
                   {"iv", {SQLINTERVAL, 0x0546}}};
        serial = 0;
        return true;
    };
    c.literal = ixLiteral;
    c.database = [] { return std::string("shop"); };
    // v: a view of t that INSERT, UPDATE and DELETE reach through.
    c.view = [](const std::string& name, std::string& sql) {
        if (name != "v")
            return false;
        sql =
            "create view v (num, price, twice) as select id, x.d, d * 2 from t x where w > "
            "'2024-01-01'";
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
    static const IxCatalog tables = catalog();
    IxStatement s;
    ixRewrite(text, s, tables);
    std::string why, single;
    ixRefused(text, why);
    if (ixSingle(text, single))
        ixRewrite(single, s, tables);
    IxTableDef def;
    ixParseTable(text, def);
    IxView view;
    ixParseView(text, tables, view);
    static const IxColumnTypes columns = {{"f", {{SQLDECIMAL, 0x1002}, true}},
                                          {"d", {{SQLDATE, 4}, false}},
                                          {"t", {{SQLDTIME, 0x0E0A}, false}},
                                          {"i", {{SQLINTERVAL, 0x0E4A}, false}}};
    IxArith a = ixExactArith(text, columns);
    if (a.tooDeep && a.sql != text)
        abort();  // too deep: as written
    return 0;
}

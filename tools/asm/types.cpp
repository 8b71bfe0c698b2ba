// Types of a listing: scalar, character, decimal, date and time types,
// records and arrays, pooled into the module's type table; and the
// declarations that name them.
#include <map>

#include "pcode/module.h"
#include "tools/asm/listing.h"
#include "values/field.h"

namespace tovasm {

// A declared variable's cells: its name and its members' dotted names.
void cellNames(const std::vector<TypeEntry>& types, int t, const std::string& name,
               std::vector<std::string>& out) {
    // Pre-order: a record named r with members a INTEGER and b RECORD(c INTEGER) gives r, r.a,
    // r.b, r.b.c; arrays are not expanded.
    out.push_back(name);
    if (types[size_t(t)].code == TY_RECORD)
        for (const auto& [mt, mn] : types[size_t(t)].members)
            cellNames(types, mt, name + "." + mn, out);
}

// TYPEEXPR starting at t[i]; advances i.
int Assembler::parseType(Module& m, const std::vector<Token>& t, size_t& i) {
    // Returns the type's index in the module's pool and leaves i on the first token after the
    // type.
    if (i >= t.size())
        fail("a type is expected");
    std::string w = t[i++].text;
    // The items of a list after its "(", separated by blanks or commas, up
    // to and past the ")".
    auto items = [&](auto&& item) {
        // Commas are optional separators; the loop stops at ")" or at the end of the tokens.
        while (i < t.size() && !is(t[i], ")")) {
            if (is(t[i], ",")) {
                i++;
                continue;
            }
            item();
        }
        if (i >= t.size())
            fail("missing )");
        i++;
    };
    auto paren = [&](std::vector<long long>& args) {
        // Without a "(" the list stays empty, which each type then checks against its needed
        // count.
        if (i < t.size() && is(t[i], "(")) {
            i++;
            items([&] { args.push_back(num(t[i++])); });
        }
    };
    std::vector<long long> a;
    TypeEntry e{};
    static const std::map<std::string, int> scalars = {
        {"SMALLINT", TY_SMALLINT}, {"INTEGER", TY_INTEGER},
        {"DATE", TY_DATE},         {"SMALLFLOAT", TY_SMALLFLOAT},
        {"FLOAT", TY_FLOAT},       {"BYTE", TY_BYTE},
        {"TEXT", TY_TEXT},         {"ObjectP", TY_ObjectP},
        {"ScrFld", TY_ScrFld},     {"Column", TY_Column}};
    if (auto s = scalars.find(w); s != scalars.end()) {
        e.code = s->second;
    } else if (w == "CHAR" || w == "VARCHAR" || w == "char" || w == "cChar") {
        paren(a);
        if (a.size() != 1)
            fail(w + " needs its length");
        e.code = w == "CHAR"      ? TY_CHAR
                 : w == "VARCHAR" ? TY_VARCHAR
                 : w == "char"    ? TY_char
                                  : TY_cChar;
        // CHAR and VARCHAR store the length plus one, so CHAR(10) has word 11; char and cChar
        // store the length as written.
        e.word = e.code == TY_CHAR || e.code == TY_VARCHAR ? a[0] + 1 : a[0];
    } else if (w == "DECIMAL" || w == "MONEY") {
        paren(a);
        e.code = w == "DECIMAL" ? TY_DECIMAL : TY_MONEY;
        // Precision goes in the high byte and scale in the low: DECIMAL(16) gives 16<<8|0xFF =
        // 0x10FF, DECIMAL(16,2) gives 0x1002, bare DECIMAL gives 0; a third number is ignored.
        e.word = a.empty() ? 0 : a.size() == 1 ? (a[0] << 8 | 0xFF) : (a[0] << 8 | a[1]);
    } else if (w == "DATETIME" || w == "INTERVAL") {
        paren(a);
        if (a.size() != 1)
            fail(w + " needs its qualifier");
        e.code = w == "DATETIME" ? TY_DATETIME : TY_INTERVAL;
        e.word = a[0];
    } else if (w == "raw") {
        paren(a);
        if (a.size() != 2)
            fail("raw(code, word)");
        e.code = int(a[0]);
        e.word = a[1];
    } else if (w == "RECORD") {
        e.code = TY_RECORD;
        if (i >= t.size() || !is(t[i], "("))
            fail("RECORD(name type, ...)");
        i++;
        // Each member's type is added to the pool before the record itself, so members always have
        // lower indexes.
        items([&] {
            std::string mn = t[i++].text;
            int mt = parseType(m, t, i);
            e.members.push_back({mt, mn});
        });
    } else if (w == "ARRAY") {
        e.code = TY_ARRAY;
        // Four tokens must follow: "[", the count, "]" and "OF".
        if (i + 3 >= t.size() || !is(t[i], "[") || !is(t[i + 2], "]") || !is(t[i + 3], "OF"))
            fail("ARRAY[n] OF type");
        e.word = num(t[i + 1]);
        i += 4;
        e.elem = parseType(m, t, i);
    } else if (auto nt = m.namedTypes.find(w); nt != m.namedTypes.end()) {
        return nt->second;
    } else {
        fail("unknown type '" + w + "'");
    }
    // addType pools, so identical entries share one index.
    return m.addType(e);
}

// Reads "KEYWORD NAME TYPE"; everything after the name must be exactly one type.
Decl Assembler::parseDecl(Module& m, const std::vector<Token>& t) {
    need(t, 3);
    size_t i = 2;
    Decl d{t[1].text, parseType(m, t, i)};
    if (i != t.size())
        fail("unexpected text after the type");
    return d;
}

}  // namespace tovasm

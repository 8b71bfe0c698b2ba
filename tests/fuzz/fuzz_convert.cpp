// Conversions from text: the text goes into a value of every scalar type
// and back out through every text path, the comparisons and narrow
// targets. No program stop may happen for these types. Round trip: a value
// that took the text, written as text and read back into its type, is
// equal to itself. Excepted are the values whose text is rounded: the
// floating types, and DECIMAL and MONEY unless the strict flag rounded
// them to their scale on the way in (a floating DECIMAL shows 2 places),
// and texts that overflow their width into stars (a year past 9999).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "values/compare.h"
#include "values/concat.h"
#include "values/date.h"
#include "values/field.h"
#include "values/matches.h"

namespace {

struct Cell {
    FieldType ft;
    alignas(16) char store[64] = {};
    Field f{store, &ft};
    Cell(Type t, int len, int qual = 0) : ft{t, len, qual, nullptr, nullptr} {
        ft.ftInitField(&f, store);
    }
};

void noStop(int) { std::abort(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 200)
        return 0;
    fieldOps.runError = noStop;
    // Four-digit years: a two-digit year cannot read back its century.
    static bool ready = (setDbdate("MDY4/", nullptr), true);
    (void)ready;
    int strict = data[0] & 1;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    text = text.substr(0, text.find('\0'));
    CField src(text.c_str());
    Cell cells[] = {
        {TY_CHAR, 9},
        {TY_VARCHAR, 9},
        {TY_char, 5},
        {TY_SMALLINT, 2},
        {TY_INTEGER, 4},
        {TY_SMALLFLOAT, 4},
        {TY_FLOAT, 8},
        {TY_DECIMAL, 22, qualDecMake(5, 2)},
        {TY_DECIMAL, 22, 0x10FF},
        {TY_MONEY, 22, 0},
        {TY_DATE, 4},
        {TY_DATETIME, 24, qualDtMake(14, DU_YEAR, DU_SECOND)},
        {TY_INTERVAL, 24, qualDtMake(12, DU_DAY, DU_FRACTION3)},
    };
    for (Cell& c : cells) {
        int took = c.f.assignChar(text.c_str(), strict, nullptr);
        bool decimal = c.ft.type == TY_DECIMAL || c.ft.type == TY_MONEY;
        bool rounded = c.ft.type == TY_SMALLFLOAT || c.ft.type == TY_FLOAT ||
                       (decimal && (!strict || (c.ft.qual & 0xFF) == 0xFF));
        if (took == 0 && !c.f.isNull() && !rounded) {
            std::string shown = c.f.tmpChar(1);
            Cell back(c.ft.type, c.ft.len, c.ft.qual);
            if (shown.find('*') == std::string::npos &&
                (back.f.assignChar(shown.c_str(), 0, nullptr) != 0 || fieldCmp(&back.f, &c.f) != 0))
                std::abort();
        }
        Cell again(c.ft.type, c.ft.len, c.ft.qual);
        static_cast<void>(again.f.assign(&src));
        char small[4], wide[80];
        c.f.the_char(small, sizeof small, termNul, lenClipped);
        c.f.the_char(wide, sizeof wide, termNone, lenPadded);
        (void)c.f.tmpChar(0);
        (void)c.f.length();
        (void)fieldCmp(&c.f, &src);
        (void)fieldCmp(&src, &c.f);
        (void)fieldCmp(&c.f, &again.f);
        (void)testRange(c.f, text.c_str());
        if (c.ft.type != TY_DATETIME && c.ft.type != TY_INTERVAL)
            (void)c.f.isTrue();
        Cell narrowChar(TY_CHAR, 3), narrowVar(TY_VARCHAR, 3);
        static_cast<void>(narrowChar.f.assign(&c.f));
        static_cast<void>(narrowVar.f.assign(&c.f));
        Concat cc(0, 6);
        cc.ccConcat(&c.f);
        cc.ccConcat(&src);
    }
    return 0;
}

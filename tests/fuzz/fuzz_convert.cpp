// Conversions from text: the text goes into a value of every scalar type
// and back out through every text path, the comparisons and narrow
// targets. No program stop may happen for these types.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "values/compare.h"
#include "values/concat.h"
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
    fieldRunError = noStop;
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
        c.f.assignChar(text.c_str(), strict, nullptr);
        Cell again(c.ft.type, c.ft.len, c.ft.qual);
        again.f.assign(&src);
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
        narrowChar.f.assign(&c.f);
        narrowVar.f.assign(&c.f);
        Concat cc(0, 6);
        cc.ccConcat(&c.f);
        cc.ccConcat(&src);
    }
    return 0;
}

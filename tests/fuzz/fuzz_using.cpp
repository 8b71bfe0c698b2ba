// USING pictures: random pictures laid over random values of every
// numeric type (decimals also straight from raw bytes, as damaged storage
// would hold them) into buffers of exactly the width; then the decimal
// arithmetic on the raw decimal.
// Input: selector byte, width byte, 22 value bytes, then the picture.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "values/decimal.h"
#include "values/field.h"
#include "values/mydec.h"
#include "values/numfmt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 24)
        return 0;
    uint8_t sel = data[0];
    int width = data[1];
    static const char* const formats[][2] = {
        {nullptr, nullptr},
        {nullptr, "DM,"},
        {"EUR :.:,: DM", nullptr},
        {nullptr, ".EUR"},
    };
    setDbmoney(formats[sel >> 4 & 3][0], formats[sel >> 4 & 3][1]);
    alignas(8) unsigned char storage[24] = {};
    std::memcpy(storage, data + 2, 22);
    std::string picture(reinterpret_cast<const char*>(data + 24), size - 24);

    static const Type types[] = {TY_DECIMAL, TY_MONEY,      TY_INTEGER, TY_SMALLINT,
                                 TY_FLOAT,   TY_SMALLFLOAT, TY_DATE,    TY_CHAR};
    Type t = types[sel & 7];
    int len = t == TY_DECIMAL || t == TY_MONEY ? 22
              : t == TY_CHAR                   ? 22
              : t == TY_FLOAT                  ? 8
              : t == TY_SMALLINT               ? 2
                                               : 4;
    if (t == TY_CHAR)
        storage[21] = 0;
    FieldType ft{t, len, 0, nullptr, nullptr};
    Field f{reinterpret_cast<char*>(storage), &ft};
    std::vector<char> out(static_cast<size_t>(width));
    int n = fieldToCharUsing(out.data(), width, &f, picture.c_str());
    if (n > width)
        __builtin_trap();
    n = numFieldToAsc(out.data(), width, &f);
    if (n > width)
        __builtin_trap();

    // The picture layout straight on a digit string of the raw decimal.
    decimal d;
    std::memcpy(&d, data + 2, sizeof d);
    MyDec m;
    m.decCvt(&d, 0);
    m.round(sel >> 6);
    n = m.picture(out.data(), width, picture.c_str(), data[2] % 40);
    if (n > width)
        __builtin_trap();

    // Arithmetic on the raw decimal never crashes or loops, whatever its
    // header and pairs hold.
    decimal one, r;
    pdeccvfix(sel, &one);
    pdecadd(&d, &one, &r);
    pdecsub(&one, &d, &r);
    pdecmul(&d, &d, &r);
    pdecdiv(&one, &d, &r);
    pdecdiv(&d, &one, &r);
    pdecpow(&d, static_cast<int8_t>(data[3]), &r);
    pdeccmp(&d, &one);
    pdecround(&d, &r, sel & 31);
    r = d;
    decRound(&r, sel & 31, (sel & 1) ? 255 : sel >> 3);
    int32_t i;
    int16_t s;
    double x;
    static_cast<void>(decToLong(&d, &i));
    static_cast<void>(decToShort(&d, &s));
    pdectodbl(&d, &x);
    setDbmoney(nullptr, nullptr);
    return 0;
}

// Number scanning: the text-to-number conversions on arbitrary bytes under
// several number formats, not NUL-terminated. A decimal that scans is
// written back in general notation and must read back to the same value.
// Input: a selector byte, then the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "values/decimal.h"
#include "values/mydec.h"
#include "values/numfmt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const char* const formats[][2] = {
        {nullptr, nullptr},
        {nullptr, "DM,"},
        {"EUR :.:,: DM", nullptr},
        {nullptr, ",EUR"},
    };
    uint8_t sel = data[0];
    setDbmoney(formats[sel & 3][0], formats[sel & 3][1]);
    int useFormat = sel >> 2 & 1, money = sel >> 3 & 1;
    // A copy of exactly the text's size, so that reading past it is caught.
    std::vector<char> text(data + 1, data + size);
    const char* t = text.data();
    int len = static_cast<int>(text.size());

    MyDec m;
    m.scann(t, len, useFormat, money);
    int16_t s;
    static_cast<void>(ascToShort(&s, t, len, useFormat));
    int32_t l;
    static_cast<void>(ascToLong(&l, t, len, useFormat));
    float f;
    static_cast<void>(ascToFloat(&f, t, len, useFormat));
    double x;
    if (ascToDouble(&x, t, len, useFormat) == 0) {
        char buf[40];
        dblToAsc(buf, sizeof buf, x);
        dblToCharF(buf, 20, x);
    }
    decimal d;
    static_cast<void>(ascToDecimalT(&d, t, len));
    if (ascToDecimal(&d, t, len, useFormat, money) == 0 && !decIsNull(&d)) {
        // General notation keeps every digit in 80 places.
        char buf[82];
        int n = decimalToAsc(buf, 80, &d, -1);
        if (n <= 0)
            abort();
        decimal back;
        if (ascToDecimal(&back, buf, n, 1, 0) != 0 || pdeccmp(&d, &back) != 0)
            abort();
        for (int width = 0; width < 12; width++)
            moneyToAsc(buf, width, &d, sel >> 4);
        decimal r;
        pdecmul(&d, &d, &r);
        pdecdiv(&r, &d, &r);
        pdecround(&r, &r, sel >> 4);
    }
    setDbmoney(nullptr, nullptr);
    return 0;
}

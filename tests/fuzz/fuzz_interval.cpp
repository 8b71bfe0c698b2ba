// INTERVAL texts from untrusted bytes under any qualifier word.  A value
// that parses must write out and read back unchanged; conversion to a
// second qualifier, addition and scaling must not fail on it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "values/datetime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5)
        return 0;
    Interval v;
    v.qual = uint16_t(data[0] | data[1] << 8);
    const uint16_t other = uint16_t(data[2] | data[3] << 8);
    const double factor = double(int8_t(data[4])) / 4;
    const std::vector<char> text(data + 5, data + size);
    const int status = intervalCvAsc(text.data(), unsigned(text.size()), &v);
    if (status != 0 && !intervalIsNull(&v))
        abort();
    if (status != 0 || intervalIsNull(&v))
        return 0;

    char buf[64];
    const int n = intervalToChar(buf, sizeof buf, &v);
    if (n <= 0)
        abort();
    Interval back;
    back.qual = v.qual;
    if (intervalCvAsc(buf, unsigned(n), &back) != 0 || intervalCmp(&v, &back) != 0 ||
        memcmp(&v, &back, sizeof v) != 0)
        abort();

    Interval r;
    r.qual = other;
    intervalAssign(&r, &v);
    intervalToChar(buf, sizeof buf, &r);
    intervalAddInterval(0, &v, &v, &r);
    intervalAddInterval(1, &v, &r, &r);
    intervalMulNumber(&v, factor, &r);
    intervalToChar(buf, sizeof buf, &r);
    intervalDivNumber(&v, factor, &r);
    intervalToChar(buf, sizeof buf, &r);
    return 0;
}

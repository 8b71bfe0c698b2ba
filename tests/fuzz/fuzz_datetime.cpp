// DATETIME texts from untrusted bytes under any qualifier word, valid or
// not.  A value that parses must write out and read back unchanged, and
// EXTEND to a second qualifier must not fail on it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "values/date.h"
#include "values/datetime.h"

namespace {

void pinnedClock(struct timespec* ts) {
    ts->tv_sec = 1781524800;  // 2026-06-15 12:00:00 UTC
    ts->tv_nsec = 123456789;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    dateSetClock(pinnedClock);
    Datetime v;
    v.qual = uint16_t(data[0] | data[1] << 8);
    const uint16_t other = uint16_t(data[2] | data[3] << 8);
    const std::vector<char> text(data + 4, data + size);
    const int status = datetimeCvAsc(text.data(), unsigned(text.size()), &v);
    if (status != 0 && !datetimeIsNull(&v))
        abort();
    if (status != 0 || datetimeIsNull(&v))
        return 0;

    char buf[64];
    const int n = datetimeToChar(buf, sizeof buf, &v);
    if (n <= 0)
        abort();
    Datetime back;
    back.qual = v.qual;
    if (datetimeCvAsc(buf, unsigned(n), &back) != 0 || tmCmp0(&v, &back) != 0 ||
        memcmp(&v, &back, sizeof v) != 0)
        abort();

    Datetime ext;
    ext.qual = other;
    datetimeAssign(&ext, &v);
    datetimeToChar(buf, sizeof buf, &ext);
    tmCmp0(&v, &ext);
    int32_t day;
    static_cast<void>(datetimeToDate(day, &v));
    return 0;
}

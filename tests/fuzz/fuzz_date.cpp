// DATE texts from untrusted bytes: parsing under every DBDATE order and
// century rule, and formatting of any day number by any format.  A parsed
// date written with a four-digit year must read back as the same day.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "values/date.h"

namespace {

void pinnedClock(struct timespec* ts) {
    ts->tv_sec = 1781524800;  // 2026-06-15 12:00:00 UTC
    ts->tv_nsec = 0;
}

const char* const dbdates[] = {"MDY4/", "DMY2-", "Y4MD.", "MMY4/", "DMY4.", "Y2DM ", "MDY2", "DMY"};
const char* const centuries[] = {"R", "P", "F", "C"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6)
        return 0;
    dateSetClock(pinnedClock);
    setDbdate(dbdates[data[0] % 8], centuries[data[1] % 4]);

    // The rest as a text of exactly its length: nothing past it may be read.
    const std::vector<char> text(data + 2, data + size);
    int32_t day = 0;
    const int status = charToDate(&day, text.data(), int(text.size()), nullptr);
    if (status != 0 && day != NULL_DATE)
        abort();
    if (status == 0 && day != NULL_DATE && dateYear(day) >= 0 && dateYear(day) <= 9999) {
        char buf[32];
        const int n = dateToChar(day, buf, sizeof buf, "yyyy-mm-dd", 10);
        int32_t back = 0;
        if (n != 10 || charToDate(&back, buf, n, "yyyy-mm-dd") != 0 || back != day)
            abort();
    }

    // Any day number through a format taken from the bytes.
    int32_t any;
    memcpy(&any, data + 2, sizeof any);
    const size_t formatLen = text.size() > 4 ? (text.size() - 4) % 24 : 0;
    const std::string format(text.data() + 4, formatLen);
    char out[32];
    const int n = dateToChar(any, out, sizeof out, format.c_str(), int(formatLen));
    if (n != int(formatLen))
        abort();
    dateYear(any), dateMonth(any), dateDay(any), dateWeekday(any);
    return 0;
}

// Drives the DATE, DATETIME and INTERVAL routines for the Python oracles:
// reads one tab-separated command per line and prints one result line.
// Qualifiers are decimal numbers; "-" stands for a null text.
//
//   clock SEC NSEC | clock -        pin the clock / use the system clock
//   tz NAME                         TZ for local time
//   db DBDATE DBCENTURY             setDbdate; prints the format
//   dfmt FORMAT DAY                 dateToChar
//   dparse FORMAT TEXT              charToDate: status, day
//   dt QUAL TEXT | iv QUAL TEXT     parse: status, text
//   extend QUAL TEXT TOQUAL         datetimeAssign: status, text
//   current QUAL                    datetimeCurrent: text
//   dtadd OP QUAL TEXT IVQUAL TEXT  datetimeAddInterval: status, text
//   dtsub QUAL TEXT QUAL TEXT       datetimeSubDatetime: status, qual, text
//   ivadd OP QUAL TEXT QUAL TEXT    intervalAddInterval: status, text
//   ivmul|ivdiv QUAL TEXT NUMBER    status, qual, text
//   units NUMBER QUAL               intervalUnits: status, qual, text
//   dtcmp QUAL TEXT QUAL TEXT       tmCmp0 as -1, 0 or 1
//   ivcmp QUAL TEXT QUAL TEXT       intervalCmp as -1, 0 or 1
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "values/date.h"
#include "values/datetime.h"
#include "values/mydec.h"

namespace {

time_t pinnedSec;
long pinnedNsec;

void pinnedClock(struct timespec* ts) {
    ts->tv_sec = pinnedSec;
    ts->tv_nsec = pinnedNsec;
}

std::vector<std::string> split(const char* line) {
    std::vector<std::string> f(1);
    for (const char* p = line; *p; p++) {
        if (*p == '\t')
            f.emplace_back();
        else
            f.back() += *p;
    }
    return f;
}

int num(const std::string& s) { return int(strtol(s.c_str(), nullptr, 10)); }
const char* textOrNull(const std::string& s) { return s == "-" ? nullptr : s.c_str(); }

Datetime parseDt(const std::string& qual, const std::string& text, int* status) {
    Datetime v;
    v.qual = uint16_t(num(qual));
    *status = datetimeCvAsc(text.c_str(), unsigned(text.size()), &v);
    return v;
}

Interval parseIv(const std::string& qual, const std::string& text, int* status) {
    Interval v;
    v.qual = uint16_t(num(qual));
    *status = intervalCvAsc(text.c_str(), unsigned(text.size()), &v);
    return v;
}

std::string show(const Datetime& v) {
    char buf[64];
    return std::string(buf, size_t(datetimeToChar(buf, sizeof buf, &v)));
}

std::string show(const Interval& v) {
    char buf[64];
    return std::string(buf, size_t(intervalToChar(buf, sizeof buf, &v)));
}

int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

bool run(const std::vector<std::string>& f) {
    const std::string& c = f[0];
    const size_t n = f.size();
    int st = 0, st2 = 0;
    if (c == "clock" && n == 2) {
        dateSetClock(nullptr);
        printf("ok\n");
    } else if (c == "clock" && n == 3) {
        pinnedSec = time_t(strtoll(f[1].c_str(), nullptr, 10));
        pinnedNsec = strtol(f[2].c_str(), nullptr, 10);
        dateSetClock(pinnedClock);
        printf("ok\n");
    } else if (c == "tz" && n == 2) {
        setenv("TZ", f[1].c_str(), 1);
        tzset();
        printf("ok\n");
    } else if (c == "db" && n == 3) {
        setDbdate(textOrNull(f[1]), textOrNull(f[2]));
        printf("%s\t%d\n", dateFormat, dateCentury);
    } else if (c == "dfmt" && n == 3) {
        char buf[64];
        const int len = dateToChar(num(f[2]), buf, sizeof buf, f[1].c_str(), int(f[1].size()));
        printf("%.*s\n", len, buf);
    } else if (c == "dparse" && n == 3) {
        int32_t day;
        st = charToDate(&day, f[2].c_str(), int(f[2].size()), textOrNull(f[1]));
        printf("%d\t%d\n", st, day);
    } else if (c == "dt" && n == 3) {
        const Datetime v = parseDt(f[1], f[2], &st);
        printf("%d\t%s\n", st, show(v).c_str());
    } else if (c == "iv" && n == 3) {
        const Interval v = parseIv(f[1], f[2], &st);
        printf("%d\t%s\n", st, show(v).c_str());
    } else if (c == "extend" && n == 4) {
        const Datetime v = parseDt(f[1], f[2], &st);
        Datetime to;
        to.qual = uint16_t(num(f[3]));
        st2 = datetimeAssign(&to, &v);
        printf("%d\t%s\n", st ? st : st2, show(to).c_str());
    } else if (c == "current" && n == 2) {
        printf("%s\n", show(*datetimeCurrent(num(f[1]))).c_str());
    } else if (c == "dtadd" && n == 6) {
        const Datetime d = parseDt(f[2], f[3], &st);
        const Interval i = parseIv(f[4], f[5], &st2);
        Datetime out;
        const int r = datetimeAddInterval(num(f[1]), &out, &d, &i);
        printf("%d\t%s\n", st ? st : st2 ? st2 : r, show(out).c_str());
    } else if (c == "dtsub" && n == 5) {
        const Datetime a = parseDt(f[1], f[2], &st);
        const Datetime b = parseDt(f[3], f[4], &st2);
        Interval out;
        const int r = datetimeSubDatetime(1, &a, &b, &out);
        printf("%d\t%d\t%s\n", st ? st : st2 ? st2 : r, out.qual, show(out).c_str());
    } else if (c == "ivadd" && n == 6) {
        const Interval a = parseIv(f[2], f[3], &st);
        const Interval b = parseIv(f[4], f[5], &st2);
        Interval out;
        const int r = intervalAddInterval(num(f[1]), &a, &b, &out);
        printf("%d\t%s\n", st ? st : st2 ? st2 : r, show(out).c_str());
    } else if ((c == "ivmul" || c == "ivdiv") && n == 4) {
        const Interval a = parseIv(f[1], f[2], &st);
        const double x = strtod(f[3].c_str(), nullptr);
        Interval out;
        const int r =
            c == "ivmul" ? intervalMulNumber(&a, x, &out) : intervalDivNumber(&a, x, &out);
        printf("%d\t%d\t%s\n", st ? st : r, out.qual, show(out).c_str());
    } else if (c == "units" && n == 3) {
        decimal number;
        st = ascToDecimal(&number, f[1].c_str(), int(f[1].size()), 0, 0);
        const Interval* u = intervalUnits(&number, num(f[2]), &st2);
        printf("%d\t%d\t%s\n", st ? st : st2, u->qual, show(*u).c_str());
    } else if (c == "dtcmp" && n == 5) {
        const Datetime a = parseDt(f[1], f[2], &st);
        const Datetime b = parseDt(f[3], f[4], &st2);
        printf("%d\n", sign(tmCmp0(&a, &b)));
    } else if (c == "ivcmp" && n == 5) {
        const Interval a = parseIv(f[1], f[2], &st);
        const Interval b = parseIv(f[3], f[4], &st2);
        printf("%d\n", sign(intervalCmp(&a, &b)));
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main() {
    char line[4096];
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\n")] = 0;
        if (!run(split(line))) {
            fprintf(stderr, "bad line: %s\n", line);
            return 2;
        }
    }
    return 0;
}

// Reads decimal operations from standard input, one per line, and prints
// each result; the oracle script compares them with its own arithmetic.
//
// A decimal is written "N" (NULL) or "sign:exponent:pairs", the pairs as
// two decimal digits each ("1:2:012345" is 123.45). Lines:
//   add|sub|mul|div A B     -> "status result"
//   cmp A B                 -> "result"
//   pround A n              -> "status result"       (pdecround)
//   dround A precision scale -> "status result"      (decRound)
//   pow A n                 -> "status result"
//   scan TEXT               -> "status result"       (ascToDecimal; TEXT is
//                              the rest of the line, blanks included)
//   text A scale width      -> "length:text"         (decimalToAsc)
#include "values/decimal.h"
#include "values/mydec.h"
#include "values/numfmt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool parseDec(const char* t, decimal* d) {
    if (std::strcmp(t, "N") == 0) {
        *d = decNull;
        return true;
    }
    int sign, exponent, used = 0;
    if (std::sscanf(t, "%d:%d:%n", &sign, &exponent, &used) != 2 || used == 0)
        return false;
    const char* p = t + used;
    size_t len = std::strlen(p);
    if (len % 2 != 0 || len / 2 > DEC_PAIRS)
        return false;
    std::memset(d, 0, sizeof *d);
    d->sign = static_cast<int16_t>(sign);
    d->exponent = static_cast<int16_t>(exponent);
    d->count = static_cast<int16_t>(len / 2);
    for (size_t i = 0; i < len / 2; i++)
        d->digits[i] = static_cast<uint8_t>((p[2 * i] - '0') * 10 + (p[2 * i + 1] - '0'));
    return true;
}

std::string showDec(const decimal& d) {
    if (d.sign == DEC_NULL)
        return "N";
    std::string s = std::to_string(d.sign) + ":" + std::to_string(d.exponent) + ":";
    for (int i = 0; i < d.count; i++) {
        s += static_cast<char>('0' + d.digits[i] / 10);
        s += static_cast<char>('0' + d.digits[i] % 10);
    }
    return s;
}

}  // namespace

int main() {
    char line[512];
    while (std::fgets(line, sizeof line, stdin)) {
        line[std::strcspn(line, "\n")] = 0;
        if (std::strncmp(line, "scan ", 5) == 0) {
            decimal d;
            int st = ascToDecimal(&d, line + 5, static_cast<int>(std::strlen(line + 5)), 0, 0);
            std::printf("%d %s\n", st, showDec(d).c_str());
            continue;
        }
        char op[16], x[128], y[128], z[32];
        int n = std::sscanf(line, "%15s %127s %127s %31s", op, x, y, z);
        decimal a, b, r;
        if (n < 3 || !parseDec(x, &a)) {
            std::printf("bad line\n");
            continue;
        }
        std::string o = op;
        int st = 0;
        if (o == "cmp" && parseDec(y, &b)) {
            std::printf("%d\n", pdeccmp(&a, &b));
            continue;
        }
        if (o == "text" && n == 4) {
            char buf[600];
            int len = decimalToAsc(buf, std::atoi(z), &a, std::atoi(y));
            std::printf("%d:%.*s\n", len, len > 0 ? len : 0, buf);
            continue;
        }
        if (o == "pround") {
            st = pdecround(&a, &r, std::atoi(y));
        } else if (o == "dround" && n == 4) {
            r = a;
            st = decRound(&r, std::atoi(y), std::atoi(z));
        } else if (o == "pow") {
            st = pdecpow(&a, std::atoi(y), &r);
        } else if (parseDec(y, &b)) {
            if (o == "add")
                st = pdecadd(&a, &b, &r);
            else if (o == "sub")
                st = pdecsub(&a, &b, &r);
            else if (o == "mul")
                st = pdecmul(&a, &b, &r);
            else if (o == "div")
                st = pdecdiv(&a, &b, &r);
            else {
                std::printf("bad line\n");
                continue;
            }
        } else {
            std::printf("bad line\n");
            continue;
        }
        std::printf("%d %s\n", st, showDec(r).c_str());
    }
    return 0;
}

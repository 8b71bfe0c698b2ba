// Reads "M<TAB>pattern<TAB>text" (MATCHES, escape "\") or
// "L<TAB>escape<TAB>pattern<TAB>text" (LIKE) lines and prints 1 or 0 for each.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "values/matches.h"

// Checks each stdin line against strmatch or strlike and prints 1 when the call returns zero, else
// 0, one result per line. A line with the wrong field count, an unknown tag or a LIKE escape
// longer than one character stops the run with status 2.
int main() {
    char line[8192];
    while (std::fgets(line, sizeof line, stdin)) {
        line[std::strcspn(line, "\n")] = 0;
        std::vector<std::string> f;
        std::string cur;
        for (const char* p = line;; p++) {
            // The closing NUL also ends a field, so a line of 'M' and two tabs gives three fields,
            // the last two empty.
            if (*p == '\t' || *p == 0) {
                f.push_back(cur);
                cur.clear();
                if (*p == 0)
                    break;
            } else {
                cur += *p;
            }
        }
        int r;
        if (f.size() == 3 && f[0] == "M")
            r = strmatch(f[1].c_str(), f[2].c_str(), '\\') == 0;
        else if (f.size() == 4 && f[0] == "L" && f[1].size() == 1)
            r = strlike(f[2].c_str(), f[3].c_str(), f[1][0]) == 0;
        else {
            std::fprintf(stderr, "bad line: %s\n", line);
            return 2;
        }
        std::printf("%d\n", r);
    }
    return 0;
}

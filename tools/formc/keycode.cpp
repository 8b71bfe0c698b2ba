#include <cctype>
#include <cstdlib>
#include <cstring>

#include "tools/formc/build.h"

// Stand-in until the key-name table is on the terminal floor: one
// character is its own code, f1 to f69 are 3000 to 3068.
int formKeyCode(const char* name) {
    if (name == nullptr || *name == '\0')
        return 0;
    if (name[1] == '\0')
        return static_cast<unsigned char>(name[0]);
    if ((name[0] == 'f' || name[0] == 'F') && isdigit(static_cast<unsigned char>(name[1]))) {
        int k = atoi(name + 1);
        if (k >= 1 && k <= 69 && strlen(name) <= 3)
            return 2999 + k;
    }
    return 0;
}

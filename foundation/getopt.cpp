/*
 * Parses short options one character at a time: scanPos walks inside the current argument while
 * optind names the next argument, so a group such as "-ab" takes two calls before optind moves on.
 * An option that takes an argument uses the rest of its own argument or the whole next one.
 * getUserName reads the environment once and keeps what it finds.
 */
#include "foundation/getopt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Position inside the current argument, or null between arguments.
static const char* scanPos = nullptr;

int getopt(int argc, char** argv, const char* options) {
    optarg = nullptr;
    if (optind == 0) {
        optind = 1;
        scanPos = nullptr;
    }
    if (scanPos == nullptr || *scanPos == '\0') {
        if (optind >= argc || argv[optind] == nullptr || argv[optind][0] != '-' ||
            argv[optind][1] == '\0') {
            scanPos = nullptr;
            return -1;
        }
        scanPos = argv[optind] + 1;
    }
    char c = *scanPos++;
    if (*scanPos == '\0') {
        optind++;
        scanPos = nullptr;
    }
    // ':' is never accepted as an option, since in options it only marks an option that takes an
    // argument.
    const char* spec = c != ':' ? strchr(options, c) : nullptr;
    if (spec == nullptr) {
        if (opterr)
            fprintf(stderr, "%s: illegal option -- %c\n", argv[0], c);
        optopt = static_cast<unsigned char>(c);
        return '?';
    }
    if (spec[1] != ':')
        return static_cast<unsigned char>(c);
    if (scanPos != nullptr) {  // the rest of this argument
        optarg = const_cast<char*>(scanPos);
        optind++;
    } else if (optind >= argc) {
        if (opterr)
            fprintf(stderr, "%s: option requires an argument -- %c\n", argv[0], c);
        optopt = static_cast<unsigned char>(c);
        return '?';
    } else {
        optarg = argv[optind++];
    }
    scanPos = nullptr;
    return static_cast<unsigned char>(c);
}

const char* getUserName() {
    static const char* userName = nullptr;
    if (userName == nullptr) {
        userName = getenv("USERNAME");
        if (userName == nullptr)
            userName = getenv("LOGNAME");
    }
    return userName;
}

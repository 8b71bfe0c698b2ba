#include "foundation/errlist.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "foundation/file.h"

static std::vector<ErrEntry> entries;

void errStore(const char* file, int line, int number, const char* text) {
    if (entries.size() >= ERR_LIST_MAX)
        return;
    std::string t = text != nullptr ? text : "";
    if (!t.empty() && t.back() == '\n')
        t.pop_back();
    entries.push_back({file != nullptr ? file : "", line, number, t});
}

const std::vector<ErrEntry>& errEntries() { return entries; }

int errCount() { return static_cast<int>(entries.size()); }

void errClear() { entries.clear(); }

// Copies one source line; false at the end of the source. Lines of any
// length are copied whole, so that messages stay after their own line; a
// last line without a newline gets one when a message follows it.
static bool copyLine(FILE* in, FILE* out, bool messageFollows) {
    char* line = nullptr;
    size_t cap = 0;
    ssize_t n = getline(&line, &cap, in);
    if (n > 0) {
        fwrite(line, 1, static_cast<size_t>(n), out);
        if (messageFollows && line[n - 1] != '\n')
            putc('\n', out);
    }
    free(line);
    return n > 0;
}

// True when both names lead to one file (an error file named like its
// source would truncate the source).
static bool sameFile(const char* a, const char* b) {
    struct stat sa, sb;
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int errDump() {
    if (entries.empty())
        return -1;
    const std::string source = entries.front().file;
    const char* name = File::alterExt(source.c_str(), ".err");
    if (name == nullptr)
        return -1;
    std::string errName = name;
    if (errName == source || sameFile(errName.c_str(), source.c_str()))
        return -1;
    FILE* in = fopen(source.c_str(), "r");
    if (in == nullptr)
        return -1;
    FILE* out = fopen(errName.c_str(), "w");
    if (out == nullptr) {
        fclose(in);
        return -1;
    }
    int copied = 0;
    bool more = true;
    for (const ErrEntry& e : entries) {
        while (more && copied < e.line) {
            more = copyLine(in, out, true);
            if (more)
                copied++;
        }
        fprintf(out, "| %s\n", e.text.c_str());
        fprintf(out, "| See error number %d.\n", e.number);
    }
    while (copyLine(in, out, false)) {
    }
    fclose(in);
    bool failed = ferror(out) != 0;
    failed = fclose(out) != 0 || failed;
    fprintf(stderr, "The compilation was not successful. Errors found: %d.\n", errCount());
    if (failed)
        return -1;
    fprintf(stderr, "The file \"%s\" has been written.\n", errName.c_str());
    return 0;
}

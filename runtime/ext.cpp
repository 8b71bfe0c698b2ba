#include "runtime/ext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/file.h"
#include "runtime/signals.h"

int mapFileDeny = 0;

namespace {

// Name -> row of the newest table that has it. Rebuilt incrementally: a
// new table's rows replace older entries, and its own rows are entered
// last to first so that its first row of a name is the one kept.
std::unordered_map<std::string_view, const UsrFunction*>& index() {
    static std::unordered_map<std::string_view, const UsrFunction*> map;
    return map;
}

}  // namespace

void Ext::registerF(const UsrFunction* table) {
    if (!table)
        return;
    int n = 0;
    while (table[n].name)
        n++;
    auto& map = index();
    for (int i = n - 1; i >= 0; i--)
        map[table[i].name] = &table[i];
}

const UsrFunction* Ext::lookup(const char* name) {
    auto& map = index();
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}

void Ext::reset() { index().clear(); }

namespace {

// Reads exactly size bytes; a file that shrinks meanwhile is an error. A
// read broken by a signal is resumed once a stop has been acted on.
bool readAll(int fd, char* buf, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t r = read(fd, buf + done, size - done);
        if (r < 0) {
            if (errno == EINTR) {
                sigPoll();
                continue;
            }
            return false;
        }
        if (r == 0) {
            errno = EIO;
            return false;
        }
        done += size_t(r);
    }
    return true;
}

}  // namespace

char* mapFile(const char* path, int& size) {
    long long n = 0;
    int fd = File::openRegular(path, INT_MAX, n);
    if (fd < 0)
        return nullptr;
    // Read, not mapped: the runner owns every byte it checked, so that a
    // file replaced, rewritten or cut short while the program runs (a new
    // version installed) cannot change or fault the code under it.
    char* mem = static_cast<char*>(malloc(n ? size_t(n) : 1));
    if (!mem || !readAll(fd, mem, size_t(n))) {
        int e = mem ? errno : ENOMEM;
        free(mem);
        close(fd);
        errno = e;
        return nullptr;
    }
    close(fd);
    // The copy lives as long as the process; the list keeps it reachable
    // for leak checkers (never destroyed: leak checks run after static
    // destructors).
    static std::vector<char*>& copies = *new std::vector<char*>;
    copies.push_back(mem);
    size = int(n);
    return mem;
}

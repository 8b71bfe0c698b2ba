#include "runtime/ext.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// Reads exactly size bytes; a file that shrinks meanwhile is an error.
bool readAll(int fd, char* buf, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t r = read(fd, buf + done, size - done);
        if (r < 0) {
            if (errno == EINTR)
                continue;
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
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int e = errno;
        close(fd);
        errno = e;
        return nullptr;
    }
    if (!S_ISREG(st.st_mode) || st.st_size > INT_MAX) {
        close(fd);
        errno = S_ISREG(st.st_mode) ? EFBIG : EINVAL;
        return nullptr;
    }
    size_t n = size_t(st.st_size);
    char* mem;
    if (mapFileDeny || n == 0) {
        // An empty file cannot be mapped; it gets a buffer of its own too.
        mem = static_cast<char*>(malloc(n ? n : 1));
        if (!mem || !readAll(fd, mem, n)) {
            int e = mem ? errno : ENOMEM;
            free(mem);
            close(fd);
            errno = e;
            return nullptr;
        }
        // Like a mapping, the copy lives as long as the process; the list
        // keeps it reachable for leak checkers (never destroyed: leak
        // checks run after static destructors).
        static std::vector<char*>& copies = *new std::vector<char*>;
        copies.push_back(mem);
    } else {
        void* m = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
        if (m == MAP_FAILED) {
            int e = errno;
            close(fd);
            errno = e;
            return nullptr;
        }
        mem = static_cast<char*>(m);
    }
    close(fd);
    size = int(n);
    return mem;
}

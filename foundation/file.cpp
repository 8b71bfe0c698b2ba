/*
 * Collects file-name arithmetic, searches along directory lists, environment-variable expansion
 * and whole-file reading and writing. The name functions return either a pointer into the given
 * name or a static buffer per function that the next call of the same function overwrites. A
 * result of FILE_NAME_MAX characters or more gives null with ENAMETOOLONG. readWhole opens through
 * openRegular and hands the descriptor to readOpened, which closes it; writeReplace writes a
 * temporary file beside the target and renames it over the target. Failures are reported through
 * errno, except by fileWriteAll and fileKeepStdOpen, which return the error number.
 */
#include "foundation/file.h"

#include "foundation/symbol.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

const char* File::topDir = nullptr;
FileOps fileOps = {nullptr};

// Copies text into a result buffer; null (ENAMETOOLONG) when it does not fit.
static const char* result(char* buf, const std::string& text) {
    // A text exactly as long as the limit is too long too: the terminator needs a byte.
    if (text.size() >= FILE_NAME_MAX) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    memcpy(buf, text.c_str(), text.size() + 1);
    return buf;
}

const char* File::fn_extention(const char* name) {
    if (name == nullptr)
        return nullptr;
    // A dot before the last slash belongs to a directory: "a.b/c" has no extension, and
    // "dir/x.txt" gives ".txt".
    const char* dot = strrchr(name, '.');
    const char* slash = strrchr(name, '/');
    if (dot == nullptr || (slash != nullptr && dot < slash))
        return nullptr;
    return dot;
}

static std::string withoutExt(const char* name) {
    const char* ext = File::fn_extention(name);
    return ext != nullptr ? std::string(name, static_cast<size_t>(ext - name)) : std::string(name);
}

const char* File::alterExt(const char* name, const char* ext) {
    static char buf[FILE_NAME_MAX];
    if (name == nullptr)
        return nullptr;
    // Example: "src/a.frm" with ".err" gives "src/a.err"; a name without an extension just gets
    // ext appended.
    return result(buf, withoutExt(name) + (ext != nullptr ? ext : ""));
}

const char* File::rootname(const char* name) {
    static char buf[FILE_NAME_MAX];
    if (name == nullptr)
        return nullptr;
    return result(buf, withoutExt(name));
}

const char* File::namePart(const char* name) {
    if (name == nullptr)
        return nullptr;
    const char* slash = strrchr(name, '/');
    return slash != nullptr ? slash + 1 : name;
}

const char* File::tail(const char* name) {
    static char buf[FILE_NAME_MAX];
    if (name == nullptr)
        return nullptr;
    return result(buf, namePart(name));
}

const char* File::path(const char* name) {
    static char buf[FILE_NAME_MAX];
    if (name == nullptr)
        return nullptr;
    const char* slash = strrchr(name, '/');
    // A bare name lies in the current directory; "a/b/c" gives "a/b/" with its slash.
    if (slash == nullptr)
        return result(buf, "./");
    return result(buf, std::string(name, static_cast<size_t>(slash - name + 1)));
}

const char* File::setTopDir(const char* envName, const char* def) {
    const char* value = envName != nullptr ? getenv(envName) : nullptr;
    // An unset or empty variable falls back to def, then to the empty text.
    if (value == nullptr || *value == '\0')
        value = def != nullptr ? def : "";
    // Interned: an earlier value stays valid for callers that hold it.
    topDir = CSymbol::uniqueStr(value);
    return topDir;
}

const char* File::localName(const char* name) {
    static char buf[FILE_NAME_MAX];
    // Without a top directory the result is "/name".
    return result(
        buf, std::string(topDir != nullptr ? topDir : "") + "/" + (name != nullptr ? name : ""));
}

bool File::exists(const char* name) { return name != nullptr && access(name, F_OK) == 0; }

bool File::readable(const char* name) { return name != nullptr && access(name, R_OK) == 0; }

long File::fileSize(const char* name) {
    if (name == nullptr)
        return -1;
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    long size = fstat(fd, &st) == 0 ? static_cast<long>(st.st_size) : -1;
    close(fd);
    return size;
}

// The non-empty entries of a ":"-separated list.
template <class F>
static const char* eachEntry(const char* list, F tryEntry) {
    const char* p = list;
    while (*p != '\0') {
        const char* colon = strchr(p, File::pathSep);
        size_t n = colon != nullptr ? static_cast<size_t>(colon - p) : strlen(p);
        // Empty entries, such as the middle of "a::b", are skipped; the first non-null result ends
        // the walk.
        if (n > 0) {
            const char* found = tryEntry(std::string(p, n));
            if (found != nullptr)
                return found;
        }
        p += n;
        if (*p == File::pathSep)
            p++;
    }
    return nullptr;
}

const char* File::search(const char* name, const char* list) {
    static char buf[FILE_NAME_MAX];
    if (name == nullptr)
        return nullptr;
    // The name as given wins before any directory of the list.
    if (exists(name))
        return name;
    if (list == nullptr || *list == '\0')
        return nullptr;
    return eachEntry(list, [&](const std::string& dir) -> const char* {
        std::string joined = dir + "/" + name;
        return joined.size() < FILE_NAME_MAX && exists(joined.c_str()) ? result(buf, joined)
                                                                       : nullptr;
    });
}

const char* File::searchEnv(const char* name, const char* list) {
    static char buf[FILE_NAME_MAX];
    // Names that start with '.' or '/' are not searched for along the list.
    if (name != nullptr && (name[0] == '.' || name[0] == '/'))
        return readable(name) ? name : nullptr;
    if (list != nullptr) {
        const char* found = eachEntry(list, [&](const std::string& entry) -> const char* {
            char expanded[FILE_NAME_MAX];
            // Each entry goes through resolve_envs with a terminator; an entry naming an unset
            // variable is skipped.
            if (resolve_envs(entry.c_str(), expanded, sizeof expanded, 1) < 0)
                return nullptr;
            // A null name makes each expanded entry the candidate itself.
            std::string candidate =
                name != nullptr ? std::string(expanded) + "/" + name : std::string(expanded);
            return candidate.size() < FILE_NAME_MAX && readable(candidate.c_str())
                       ? result(buf, candidate)
                       : nullptr;
        });
        if (found != nullptr)
            return found;
    }
    // Last comes the name relative to the current directory; a null name gives false.
    return readable(name) ? name : nullptr;
}

int File::resolve_envs(const char* src, char* dst, size_t size, int flags) {
    if (src == nullptr || dst == nullptr)
        return -1;
    std::string out;
    const char* p = src;
    while (*p != '\0') {
        // Example: "$(HOME)/x" becomes HOME's value followed by "/x"; an unset variable fails the
        // whole call.
        if (p[0] == '$' && p[1] == '(') {
            const char* close = strchr(p + 2, ')');
            if (close == nullptr) {  // unterminated: the name stays, "$(" goes
                out += p + 2;
                break;
            }
            std::string var(p + 2, static_cast<size_t>(close - p - 2));
            const char* value = getenv(var.c_str());
            if (value == nullptr)
                return -1;
            out += value;
            p = close + 1;
        } else {
            out += *p++;
        }
    }
    // Flag bit 1 adds a terminator, which must fit in size too; the result counts only the text.
    bool nul = (flags & 1) != 0;
    if (out.size() + (nul ? 1 : 0) > size)
        return -1;
    memcpy(dst, out.data(), out.size());
    if (nul)
        dst[out.size()] = '\0';
    return static_cast<int>(out.size());
}

int File::openRegular(const char* path, long long maxSize, long long& size) {
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    // O_NONBLOCK keeps the open of a FIFO or device from waiting before its type is checked; it is
    // cleared again only for an accepted regular file.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    int err = 0;
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    else if (st.st_size > maxSize)
        err = EFBIG;
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        err = errno;
    // errno is saved before close, so close cannot replace the reason.
    if (err != 0) {
        close(fd);
        errno = err;
        return -1;
    }
    size = static_cast<long long>(st.st_size);
    return fd;
}

int File::readWhole(const char* path, long long maxSize, std::string& out) {
    long long size = 0;
    int fd = openRegular(path, maxSize, size);
    if (fd < 0)
        return -1;
    return readOpened(fd, size, maxSize, out);
}

int File::readOpened(int fd, long long size, long long maxSize, std::string& out) {
    out.clear();
    int err = 0;
    try {
        // The size from fstat only sizes the reservation: the limit is checked on the bytes
        // actually read, as the file may grow.
        out.reserve(static_cast<size_t>(size));
        char block[65536];
        for (;;) {
            ssize_t r = read(fd, block, sizeof block);
            if (r < 0 && errno == EINTR) {
                fileOnInterrupt();
                continue;
            }
            if (r < 0) {
                err = errno;
                break;
            }
            if (r == 0)
                break;
            if (static_cast<long long>(out.size()) + r > maxSize) {
                err = EFBIG;
                break;
            }
            out.append(block, static_cast<size_t>(r));
        }
    } catch (const std::bad_alloc&) {
        err = ENOMEM;
    }
    // The descriptor is closed on every path; out is emptied on failure.
    close(fd);
    if (err != 0) {
        out.clear();
        errno = err;
        return -1;
    }
    return 0;
}

int File::writeReplace(const char* path, const void* data, size_t n) {
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    // Renaming over a file needs only the directory's permission: a file
    // that exists is replaced only when it is a regular file the user may
    // write to as it stands (not a read-only file of another user in a
    // shared directory, not a device).
    struct stat st;
    if (stat(path, &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            return -1;
        }
        if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0)
            return -1;
    }
    // The temporary file lies in the target's directory, so the rename stays on one file system
    // and replaces the target in one step.
    std::string temp = std::string(path) + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return -1;
    // The file gets the modes an ordinary create would give it.
    mode_t mask = umask(0);
    umask(mask);
    int err = fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    if (err == 0)
        err = fileWriteAll(fd, data, n, false, fileOnInterrupt);
    if (close(fd) != 0 && err == 0)
        err = errno;
    // rename runs only after all data is written and the descriptor closed without error.
    if (err == 0 && rename(temp.c_str(), path) != 0)
        err = errno;
    // -2 marks a failure after the temporary file exists, which is removed again; the earlier
    // checks give -1.
    if (err != 0) {
        unlink(temp.c_str());
        errno = err;
        return -2;
    }
    return 0;
}

int fileWriteAll(int fd, const void* data, size_t n, bool socket, void (*onInterrupt)()) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        // With MSG_NOSIGNAL, a closed peer gives EPIPE instead of a SIGPIPE signal.
        ssize_t w = socket ? send(fd, p, n, MSG_NOSIGNAL) : write(fd, p, n);
        if (w < 0 && errno == EINTR) {
            if (onInterrupt)
                onInterrupt();
            continue;
        }
        // A write of 0 bytes would make no progress, so it ends the loop with EIO; the result is
        // an error number, not -1.
        if (w <= 0)
            return w < 0 ? errno : EIO;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return 0;
}

int fileKeepStdOpen(unsigned* reopened) {
    if (reopened != nullptr)
        *reopened = 0;
    for (int fd = 0; fd <= 2; fd++) {
        // fcntl failing with EBADF is the only sign of a closed descriptor; open ones and other
        // errors are left alone.
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (reopened != nullptr)
            *reopened |= 1u << fd;
        // open takes the lowest free descriptor: fd, as those below are open.
        int got = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (got < 0)
            return errno;
        // Another number means fd was not the lowest free one; the stray descriptor is closed.
        if (got != fd) {
            close(got);
            return EBADF;
        }
    }
    return 0;
}

#include "sql/sqlunloadtarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

int openDirect(const char* name) {
    return ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

// The mode a new file gets from open(..., 0666).
mode_t newFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

FILE* UnloadTarget::open(const char* name) {
    abandon();
    struct stat st;
    bool exists = stat(name, &st) == 0;
    int fd = -1;
    struct stat link;
    bool dangling = !exists && lstat(name, &link) == 0 && S_ISLNK(link.st_mode);
    if ((exists && !S_ISREG(st.st_mode)) || dangling) {
        // (a link to no file yet makes its file, as an open would)
        fd = openDirect(name);
    } else if (exists && access(name, W_OK) != 0) {
        // A file this user may not write is not replaced either.
        return nullptr;
    } else {
        // Beside the file itself when the name is a symbolic link to it.
        target = name;
        if (exists) {
            char* real = realpath(name, nullptr);
            if (real)
                target = real;
            std::free(real);
        }
        size_t slash = target.rfind('/');
        std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
        std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
        // (a name at the length limit gets a short temporary name)
        temp = dir + "." + (base.size() + 8 <= NAME_MAX ? base : std::string("unload")) + ".XXXXXX";
        fd = mkostemp(temp.data(), O_CLOEXEC);
        if (fd >= 0) {
            if (exists) {
                // The new file takes the place of the old one with its owner
                // and mode (the owner only where this process may give it).
                if (fchown(fd, st.st_uid, st.st_gid) != 0) {
                    // Another owner's file: it becomes this user's.
                }
                fchmod(fd, st.st_mode & 07777);
            } else {
                fchmod(fd, newFileMode());
            }
        } else {
            int error = errno;
            temp.clear();
            // A directory this user may not write into: the existing file is
            // written in place as before.
            if (exists && (error == EACCES || error == EPERM))
                fd = openDirect(name);
            errno = error;
        }
    }
    if (fd < 0) {
        temp.clear();
        return nullptr;
    }
    f = fdopen(fd, "w");
    if (!f) {
        ::close(fd);
        abandon();
    }
    return f;
}

bool UnloadTarget::commit() {
    if (!f)
        return false;
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    ok = std::fclose(f) == 0 && ok;
    f = nullptr;
    if (ok && !temp.empty())
        ok = std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        abandon();
        return false;
    }
    temp.clear();
    return true;
}

void UnloadTarget::abandon() {
    if (f) {
        std::fclose(f);
        f = nullptr;
    }
    if (!temp.empty()) {
        unlink(temp.c_str());
        temp.clear();
    }
}

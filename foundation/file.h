// File names: extension, root, tail, directory part, names under the
// install directory, existence and size, and the search of a name along a
// ":"-separated list of directories in which $(NAME) stands for the value
// of an environment variable.
//
// Results come from one static buffer per function, overwritten by the
// next call of that function. A result that would not fit its buffer is
// never cut (a cut name could open the wrong file): the function returns
// null and sets errno to ENAMETOOLONG.
#pragma once

#include <cstddef>
#include <string>

// Size of the static result buffers: the longest path the system accepts.
constexpr size_t FILE_NAME_MAX = 4096;

// The run-time's part of the foundation's loops: interrupted is called by
// every loop that resumes a system call that a signal broke (EINTR), before
// it resumes; the runner's start-up fills it with its poll for a signal
// that ends the program. Empty (nothing to do) in the compilers.
struct FileOps {
    void (*interrupted)();
};
extern FileOps fileOps;
inline void fileOnInterrupt() {
    if (fileOps.interrupted)
        fileOps.interrupted();
}

// Writes all n bytes of data to fd, through send without SIGPIPE when
// socket is set (a gone peer is an error). A write that a signal broke
// (EINTR) is tried again after onInterrupt (the caller's policy: null
// just tries again). 0, or the errno of the failure (EIO when a write
// wrote nothing).
int fileWriteAll(int fd, const void* data, size_t n, bool socket, void (*onInterrupt)());
// The EINTR policy of a writer with nothing to act on between tries: the
// write is tried again at once.
constexpr void (*fileRetryAtOnce)() = nullptr;

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed
// (read-only for 0, write-only for 1 and 2), so that no file the process
// opens later gets one of them and takes in what is written to the
// standard output or error. The first thing each process entry does.
// 0, or the errno when one could not be opened; reopened (when given) gets
// bit n set for each descriptor n that was closed.
int fileKeepStdOpen(unsigned* reopened = nullptr);

class File {
public:
    static const char pathSep = ':';
    // The install directory set by setTopDir, or null before.
    static const char* topDir;

    // Pointer into name at its extension (the last "." after the last
    // "/"), or null.
    static const char* fn_extention(const char* name);
    // name without its extension, then ext (which carries its dot).
    static const char* alterExt(const char* name, const char* ext);
    // name without its extension.
    static const char* rootname(const char* name);
    // The part after the last "/" (a copy).
    static const char* tail(const char* name);
    // Pointer into name just after its last "/".
    static const char* namePart(const char* name);
    // The directory part up to and with the last "/"; "./" when none.
    static const char* path(const char* name);
    // The install directory: the variable envName when set and not empty,
    // else def. Returns it.
    static const char* setTopDir(const char* envName, const char* def);
    // "%s/%s" of the install directory and name.
    static const char* localName(const char* name);
    static bool exists(const char* name);
    static bool readable(const char* name);
    // Size in bytes, or -1 when the file cannot be opened or examined.
    static long fileSize(const char* name);
    // name when it exists as it stands; else the first existing
    // "dir/name" along list; else null.
    static const char* search(const char* name, const char* list);
    // A name that begins with "." or "/" is only tried as it stands;
    // otherwise the first readable "entry/name" along list (entries
    // expanded; entries naming an unset variable skipped; a null name tries
    // the entry itself), then name as it stands; null when none is readable.
    static const char* searchEnv(const char* name, const char* list);
    // Copies src to dst replacing each $(NAME) by the variable's value.
    // Returns the length of the result; -1 when a variable is not set or
    // the result (with its NUL when flags bit 0 asks for one) exceeds size.
    static int resolve_envs(const char* src, char* dst, size_t size, int flags);

    // Files read as a whole (p-code, resources, messages, sources) must be
    // regular files of at most maxSize bytes: the file is opened without
    // blocking (a FIFO or a device never hangs the open) and examined
    // before anything is read. The descriptor (close-on-exec, blocking
    // again) and the size; -1 with errno set when it cannot be opened or
    // examined, EISDIR for a directory, EINVAL for another file that is not
    // regular (device, FIFO, socket), EFBIG when it is larger.
    static int openRegular(const char* path, long long maxSize, long long& size);
    // The whole file into out (as openRegular checks it, a file that grows
    // past maxSize meanwhile included): 0, or -1 with errno set.
    static int readWhole(const char* path, long long maxSize, std::string& out);
    // The reading part of readWhole, for a caller that tells a failure to
    // open from one to read: the rest of fd (as openRegular gave it with
    // its size) into out, fd closed. 0, or -1 with errno set.
    static int readOpened(int fd, long long size, long long maxSize, std::string& out);

    // Writes n bytes as the file path, for files that other programs read:
    // through a temporary file beside it, renamed into place once written
    // and closed, so that no reader sees a partial file and a failure
    // leaves the old file as it was. An existing path must be a regular file
    // that the user could write to directly. 0; -1 when it is not or when
    // the temporary file cannot be created, -2 when it cannot be written,
    // closed or renamed. On failure nothing is left behind and errno tells
    // why.
    static int writeReplace(const char* path, const void* data, size_t n);
};

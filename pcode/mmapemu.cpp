#include "pcode/mmapemu.h"

#include <sys/mman.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include "runtime/signals.h"

void* mmapEmu(void*, size_t length, int, int, int fd, off_t offset) {
    if (length == 0 || offset < 0) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    char* block = static_cast<char*>(std::malloc(length));
    if (!block) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    // A read may deliver less than asked for: go on until all is there.
    size_t done = 0;
    while (done < length) {
        ssize_t n = pread(fd, block + done, length - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            sigPoll();  // a stop is acted on first
            continue;
        }
        if (n <= 0) {
            int e = n < 0 ? errno : EIO;  // an error, or the file ends early
            std::free(block);
            errno = e;
            return MAP_FAILED;
        }
        done += static_cast<size_t>(n);
    }
    return block;
}

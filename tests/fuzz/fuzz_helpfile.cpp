// Compiled message files from untrusted bytes: opening, every lookup and
// the message formatting of whatever texts come out.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/helpfile.h"
#include "foundation/msg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An anonymous file: nothing is left behind.
    static int fd = memfd_create("fuzz_helpfile", 0);
    static std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0)
        return 0;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    HelpFile hf;
    if (hf.hfOpen(path.c_str()) != 0)
        return 0;
    char out[256];
    MsgArg args[3] = {1, "text", 2.5};
    for (int i = 0; i < hf.hfCount && i < 64; i++) {
        if (hf.hfReadAt(i) == 0) {
            if (strlen(hf.hfText) > hf.hfIndex[i].length)
                abort();
            msgFormat(out, sizeof out, hf.hfText, args, 3);
        }
        hf.hfRead(hf.hfIndex[i].key);
    }
    hf.hfRead(-1);
    return 0;
}

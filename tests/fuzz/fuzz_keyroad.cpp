// The front end's answers as keys, on untrusted bytes: the input is the
// byte stream from the front end, cut into pieces at each byte 0x1a, where
// the front end's out-of-band interrupt arrives (its signal) before the
// runner reads on. Every piece goes through the key road of the dialogs
// (inKey: key names, fields, options, rows, field texts, value blocks,
// redraws, interrupts), a piece that begins with "R" through a retrieve
// first. Nothing may crash, hang or grow without bound.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialogs/keyinput.h"
#include "frontend/answer.h"
#include "frontend/gicmd.h"
#include "frontend/ui.h"
#include "frontend/uilink.h"
#include "runtime/signals.h"
#include "terminal/keyval.h"

static void setUp() {
    Ui::initGui(nullptr);
    KeyVal::init();
    sigDeferInterrupt();
    for (int i = 0; i < giCmdCount; i++)
        giSetCap(static_cast<GiCmd>(i), "C %T %n");
}

// Reads keys until the piece is used up (the short time-out ends a read
// that finds nothing).
static void readKeys() {
    for (int n = 0; n < 100000; n++)
        if (inKey(nullptr) < 0)
            return;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (setUp(), true);
    (void)ready;
    if (size > 100000)  // what a socket pair holds without a reader
        return 0;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
        return 0;
    int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    Ui::gui = 1;
    linkOpen(sv[0], out, false);
    linkClosing();  // failures are returned, never raised
    ifSetReadTimeout(5);
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    while (p <= end) {
        const uint8_t* cut = static_cast<const uint8_t*>(std::memchr(p, 0x1a, end - p));
        const uint8_t* stop = cut ? cut : end;
        if (stop > p && write(sv[1], p, stop - p) != stop - p)
            std::abort();
        if (stop > p && *p == 'R')
            Ui::retrieve("v");
        readKeys();
        if (!cut)
            break;
        raise(SIGUSR1);  // the interrupt between two reads
        p = cut + 1;
    }
    close(sv[1]);
    readKeys();
    ifSetReadTimeout(-1);
    linkClose();
    close(sv[0]);
    close(out);
    Ui::gui = 0;
    return 0;
}

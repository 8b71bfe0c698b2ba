// The key decoder on random byte streams: the input's first half is the
// bytes typed, its second half says after which bytes the wait for the
// rest of a sequence runs out (or a signal breaks the read). Every byte
// must come out as a key or as part of one, and the decoder must end.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "terminal/keys.h"
#include "terminal/tcread.h"
#include "terminal/termcap.h"

namespace {

// A terminal with sequences that begin one another.
const char entry[] =
    "f:cm=\\E[%i%d;%dH:cl=\\E[H:k0=\\EOP:k1=\\EOQ:kA=\\E[23~:kB=\\E[24~:ku=\\EOA:kd=\\EOB:"
    "kh=\\E[1~:@7=\\E[4~:kD=\\E[3~:kf=\\E[6~:kg=\\E[5~:k2=\\E[1:k3=\\E[1;2:k4=\\E:k5=ab:";

class Stream {
public:
    const uint8_t* bytes;
    const uint8_t* marks;
    size_t n, at = 0, given = 0;
    size_t signalledAt = SIZE_MAX;  // a signal breaks one wait, not the same one again
};

int next(void* ctx, unsigned char* c, int waitMs) {
    Stream& s = *static_cast<Stream*>(ctx);
    if (s.at >= s.n)
        return 0;
    if (waitMs >= 0 && s.at > 0) {
        uint8_t m = s.marks[(s.at - 1) % s.n];
        if (m % 7 == 1)
            return 0;  // nothing within the wait
        if (m % 13 == 2 && s.signalledAt != s.at) {
            s.signalledAt = s.at;
            return -1;
        }
    }
    *c = s.bytes[s.at++];
    s.given++;
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool loaded = false;
    if (!loaded) {
        setenv("TERMCAP", entry, 1);
        setenv("TERM", "f", 1);
        // An entry with "tc" falls back to the terminfo database: no infocmp here.
        setenv("PATH", "/nonexistent", 1);
        if (tcInit() != 0)
            abort();
        loaded = true;
    }
    size_t half = size / 2;
    if (half == 0)
        return 0;
    keysReset();
    Stream s{data, data + half, half};
    size_t keys = 0;
    for (;;) {
        int why;
        int k = keyDecode(next, &s, &why);
        if (k < 0 && why == KEY_END)
            break;
        if (k >= 0)
            keys++;
        if (keys > half + 4)
            abort();  // more keys than bytes
        if (k >= 256 && (k & 0xFF) != 0)
            abort();  // terminal codes are multiples of 0x100
    }
    if (s.given != half)
        abort();
    return 0;
}

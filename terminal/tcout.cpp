/*
 * Output bytes collect in a static 64 KiB buffer that is written out whole when it fills or on
 * tcFlush. During a trial, bytes go to the caller's memory instead and do not count in tcBytesOut.
 * Bytes past the trial's capacity are dropped, but rLen still counts them, so tcTrialEnd reports
 * the full length even when the copy was cut.
 */
#include "terminal/tcout.h"

#include <unistd.h>
#include <cstdio>
#include <cstring>

#include "foundation/file.h"

int rLen = 0;
uint64_t tcBytesOut = 0;

namespace {

constexpr int outSize = 64 * 1024;
char outBuf[outSize];
int outLen = 0;

char* rDst = nullptr;
int rCap = 0;

void drain() {
    if (outLen == 0)
        return;
    // Anything printed through stdio goes out before the buffered bytes.
    std::fflush(stdout);
    // The terminal is gone or full: output errors are ignored.
    (void)fileWriteAll(STDOUT_FILENO, outBuf, static_cast<size_t>(outLen), false, fileRetryAtOnce);
    outLen = 0;
}

}  // namespace

void tPutStr(const char* text, int len) {
    if (!text)
        return;
    if (len == 0)
        len = static_cast<int>(std::strlen(text));
    // A negative len writes nothing.
    if (len <= 0)
        return;
    if (rDst) {
        int room = rCap - rLen;
        if (room > 0)
            std::memcpy(rDst + rLen, text, static_cast<size_t>(len < room ? len : room));
        // rLen grows by the whole len even past rCap, so the caller learns the size it needs.
        rLen += len;
        return;
    }
    tcBytesOut += static_cast<uint64_t>(len);
    // Long text is copied in buffer-sized pieces, and the buffer is drained before each piece that
    // finds it full.
    while (len > 0) {
        if (outLen == outSize)
            drain();
        int n = outSize - outLen < len ? outSize - outLen : len;
        std::memcpy(outBuf + outLen, text, static_cast<size_t>(n));
        outLen += n;
        text += n;
        len -= n;
    }
}

void tPutChar(char c) {
    if (rDst) {
        if (rLen < rCap)
            rDst[rLen] = c;
        rLen++;
        return;
    }
    tcBytesOut++;
    if (outLen == outSize)
        drain();
    outBuf[outLen++] = c;
}

void tcFlush() { drain(); }

void tcDiscard() { outLen = 0; }

void tcTrialBegin(char* dst, int cap) {
    rDst = dst;
    rCap = cap;
    rLen = 0;
}

int tcTrialEnd() {
    rDst = nullptr;
    return rLen;
}

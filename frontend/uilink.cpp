#include "frontend/uilink.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "foundation/file.h"
#include "frontend/ui.h"
#include "runtime/errors.h"
#include "runtime/signals.h"

int ifConnected = 0;
int ifFdIn = 0;
int ifFdOut = 1;

static bool onSocket = false;
static bool closing = false;
static int guiError = 0;

static char outBuf[msBufferSize];
static size_t outFill = 0;

// Read-ahead of the input: lines are cut from it, multipart blocks taken
// from it before the descriptor is read again.
static std::string inBuf;
static size_t inPos = 0;
static bool discardingLine = false;

void linkOpen(int fdIn, int fdOut, bool socket) {
    ifFdIn = fdIn;
    ifFdOut = fdOut;
    onSocket = socket;
    ifConnected = 1;
    closing = false;
    outFill = 0;
    inBuf.clear();
    inPos = 0;
    discardingLine = false;
}

void linkClose() {
    if (onSocket) {
        close(ifFdIn);
        if (ifFdOut != ifFdIn)
            close(ifFdOut);
    }
    ifConnected = 0;
    ifFdIn = 0;
    ifFdOut = 1;
    onSocket = false;
    outFill = 0;
    inBuf.clear();
    inPos = 0;
}

void linkClosing() { closing = true; }

int guiFail(int code) {
    if (guiError == 0 || closing) {
        if (guiError == 0)
            guiError = code;
        return code;
    }
    runError(code);
}

int guiFirstError() { return guiError; }

// --- output ----------------------------------------------------------------------

// Writes all bytes, acting on a signal that broke a write; false when the
// front end is gone or a write failed.
static bool writeAll(const char* p, size_t n) {
    return fileWriteAll(ifFdOut, p, n, onSocket, sigPoll) == 0;
}

int ms_flush() {
    if (outFill == 0)
        return 0;
    if (!onSocket)
        std::fflush(stdout);  // what the program printed goes first
    bool ok = writeAll(outBuf, outFill);
    outFill = 0;
    return ok ? 0 : guiFail(UI_ERR_SEND);
}

int ms_send(const char* bytes, long count) {
    if (!ifConnected)
        runError(UI_ERR_NOT_CONNECTED);
    size_t n = count < 0 ? std::strlen(bytes) : static_cast<size_t>(count);
    while (n > 0) {
        size_t room = msBufferSize - outFill;
        size_t take = n < room ? n : room;
        std::memcpy(outBuf + outFill, bytes, take);
        outFill += take;
        bytes += take;
        n -= take;
        if (outFill == msBufferSize) {
            int rc = ms_flush();
            if (rc != 0)
                return rc;
        }
    }
    return 0;
}

void ms_sendClose() {
    static const char line[] = "set dummy 0\n";
    writeAll(line, sizeof line - 1);
}

// --- input -----------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

static long interruptMark = -1;

void linkInterruptsSince(long count) { interruptMark = count; }

// Waits for input and appends what arrived to inBuf: the count read, or a
// result of linkInterrupted, linkEnded, linkTimedOut. A signal that came
// before the wait began would not break it, so the wait goes in slices and
// looks for a pending stop or a new deferred interrupt (the count differs
// from interrupts) before each one.
static long fill(Clock::time_point deadline, bool timed, long interrupts) {
    constexpr int sliceMs = 200;
    for (;;) {
        sigPoll();
        if (intrCount != interrupts)
            return linkInterrupted;
        int wait = sliceMs;
        if (timed) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return linkTimedOut;
            if (left.count() < wait)
                wait = static_cast<int>(left.count());
        }
        pollfd p{ifFdIn, POLLIN, 0};
        int r = poll(&p, 1, wait);
        if (r < 0 && errno == EINTR) {
            sigPoll();
            return linkInterrupted;
        }
        if (r != 0)
            break;
    }
    char chunk[8192];
    ssize_t n = onSocket ? recv(ifFdIn, chunk, sizeof chunk, 0) : read(ifFdIn, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) {
        sigPoll();
        return linkInterrupted;
    }
    if (n <= 0)
        return linkEnded;
    if (inPos > 0) {  // what was read goes
        inBuf.erase(0, inPos);
        inPos = 0;
    }
    inBuf.append(chunk, static_cast<size_t>(n));
    // An interrupt that came with the bytes broke the wait all the same;
    // the bytes stay for the next read.
    if (intrCount != interrupts)
        return linkInterrupted;
    return n;
}

static Clock::time_point deadlineOf(int timeoutMs) {
    return Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
}

int linkReadLine(std::string& line, int timeoutMs) {
    Clock::time_point deadline = deadlineOf(timeoutMs);
    long interrupts = interruptMark >= 0 ? interruptMark : intrCount;
    interruptMark = -1;
    size_t scanned = inPos;
    for (;;) {
        size_t nl = inBuf.find('\n', scanned);
        if (nl != std::string::npos) {
            bool dropped = discardingLine || nl - inPos > answerLineMax;
            discardingLine = false;
            if (!dropped) {
                line.assign(inBuf, inPos, nl - inPos);
            }
            inPos = nl + 1;
            scanned = inPos;
            if (!dropped)
                return static_cast<int>(line.size());
            continue;  // the end of a line that was too long
        }
        if (inBuf.size() - inPos > answerLineMax || discardingLine) {
            discardingLine = true;
            inBuf.clear();
            inPos = 0;
        }
        size_t unread = inBuf.size() - inPos;  // holds no newline
        long r = fill(deadline, timeoutMs >= 0, interrupts);
        if (r < 0)
            return static_cast<int>(r);
        scanned = inPos + unread;
    }
}

int linkPeekLine(std::string& line, int timeoutMs) {
    int n = linkReadLine(line, timeoutMs);
    if (n >= 0)  // the line and its newline end right before inPos
        inPos -= static_cast<size_t>(n) + 1;
    return n;
}

long linkReadBytes(std::string& out, size_t n, int timeoutMs) {
    Clock::time_point deadline = deadlineOf(timeoutMs);
    out.clear();
    for (;;) {
        size_t have = inBuf.size() - inPos;
        size_t take = have < n - out.size() ? have : n - out.size();
        out.append(inBuf, inPos, take);
        inPos += take;
        if (out.size() == n)
            return static_cast<long>(n);
        long r = fill(deadline, timeoutMs >= 0, intrCount);
        if (r < 0 && r != linkInterrupted)
            return r;
    }
}

void linkDiscardInput(bool (*keep)(const char* line, size_t n)) {
    if (!ifConnected)
        return;
    char chunk[8192];
    for (;;) {
        // The whole lines buffered so far.
        for (;;) {
            size_t nl = inBuf.find('\n', inPos);
            if (nl == std::string::npos)
                break;
            if (!discardingLine && keep(inBuf.data() + inPos, nl - inPos))
                return;
            discardingLine = false;
            inPos = nl + 1;
        }
        if (inBuf.size() - inPos > answerLineMax) {  // the start of a line too long
            discardingLine = true;
            inPos = inBuf.size();
        }
        pollfd p{ifFdIn, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
            return;
        ssize_t n =
            onSocket ? recv(ifFdIn, chunk, sizeof chunk, 0) : read(ifFdIn, chunk, sizeof chunk);
        if (n <= 0)
            return;  // an end or an error is found by the next read
        inBuf.erase(0, inPos);
        inPos = 0;
        inBuf.append(chunk, static_cast<size_t>(n));
    }
}

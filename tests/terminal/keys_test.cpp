// Key decoding from a byte stream on standard input (a pipe here; the tmux
// tests use a real terminal): longest match, the wait for the rest of a
// sequence, pushed-back bytes, end of input, signals; and the mapping of
// ttyInkey to 4GL key codes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runtime/signals.h"
#include "terminal/keys.h"
#include "terminal/keyval.h"
#include "terminal/screen.h"
#include "terminal/ttyinkey.h"
#include "termkit.h"
#include "tests/lib/child.h"
#include "tests/lib/procwait.h"

namespace {

// Standard input becomes a pipe; returns its write end.
int pipeIn() {
    int p[2];
    if (pipe(p) != 0)
        std::exit(9);
    dup2(p[0], 0);
    close(p[0]);
    return p[1];
}

void feed(int fd, const std::string& bytes) {
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::exit(9);
}

// The test terminal without keypad strings, which would go to the output.
std::string keyEntry(const std::string& extra = "") { return ansiEntry("ks@:ke@:" + extra); }

// The keys of a stream, each as its code in hex, "/" between them; the
// time the reads took goes to out as well when timed.
std::string keysOf(const std::string& entryExtra, const std::string& bytes, int count) {
    ChildResult r = runChild([&] {
        if (loadEntry(keyEntry(entryExtra)) != 0)
            std::exit(3);
        int w = pipeIn();
        feed(w, bytes);
        close(w);
        keysReset();
        for (int i = 0; i < count; i++)
            std::printf("%x/", twInkey());
    });
    return r.out;
}

TEST(Keys, SequencesBytesAndPushback) {
    struct Case {
        std::string bytes;
        int count;
        std::string keys;
    } cases[] = {
        {"\x1bOA", 1, "2300/"},                     // up
        {"\x1b[1~", 1, "2500/"},                    // home (kh)
        {"\x1bOP", 1, "100/"},                      // F1 on k0
        {"\x7f\b", 2, "5a00/5a00/"},                // DEL and BS: backspace
        {"a\x01\r\t", 4, "61/1/d/9/"},              // plain bytes
        {std::string(1, '\0') + "z", 2, "0/7a/"},   // a NUL byte is a key too
        {"\x1bOAxy\x1bOB", 4, "2300/78/79/2400/"},  // a burst comes back in order
        {"\x1bx", 2, "1b/78/"},                     // ESC and a byte that ends no sequence
        {"\x1b[2~x", 1, "\a78/"},                   // an unknown sequence: dropped, the bell
    };
    for (const Case& c : cases)
        EXPECT_EQ(keysOf("", c.bytes, c.count), c.keys) << c.bytes;
}

// ESC alone waits half a second for more; ESC followed by x comes at once.
// The wait is itself the behaviour here, so it is timed: "waited" asks for
// 450 ms of the 500, "at once" for less than that, a wide margin either way
// on a loaded machine.
TEST(Keys, TheWaitForTheRestOfASequence) {
    ChildResult r = runChild([] {
        if (loadEntry(keyEntry()) != 0)
            std::exit(3);
        int w = pipeIn();
        keysReset();
        auto timed = [](const char* what) {
            auto t0 = std::chrono::steady_clock::now();
            int k = twInkey();
            long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - t0)
                                            .count());
            std::printf("%s %x %s|", what, k, ms >= 450 ? "waited" : "at once");
        };
        feed(w, "\x1b");
        timed("esc");
        feed(w, "\x1bx");
        timed("esc");
        timed("x");
        // A sequence split across writes within the wait is one key: the
        // rest comes once the decoder waits for it.
        pid_t reader = gettid();
        std::thread late([w, reader] {
            if (waitBlockedIn(reader, sysPolls))
                feed(w, "A");
        });
        feed(w, "\x1bO");
        timed("split");
        late.join();
        close(w);
    });
    EXPECT_EQ(r.out, "esc 1b waited|esc 1b at once|x 78 at once|split 2300 at once|");
}

// When one sequence begins another, the shorter one waits and then counts;
// the longer one wins when it comes.
TEST(Keys, LongestMatchWins) {
    std::string extra = "k1=\\E[1:k2=\\E[1x:";
    EXPECT_EQ(keysOf(extra, "\x1b[1x", 1), "300/");
    EXPECT_EQ(keysOf(extra, "\x1b[1", 1), "200/");
    EXPECT_EQ(keysOf(extra, "\x1b[1y", 2), "200/79/");
    // Equal sequences: the earlier row (F2 before F3).
    EXPECT_EQ(keysOf("k1=\\EOz:k2=\\EOz:", "\x1bOz", 1), "200/");
}

TEST(Keys, IsPrefixResults) {
    ASSERT_EQ(loadEntry(keyEntry("k1=\\E[1:k2=\\E[1x:")), 0);
    int code = 0;
    auto test = [&](const std::string& in) {
        code = 0;
        return isPrefix(reinterpret_cast<const unsigned char*>(in.data()),
                        static_cast<int>(in.size()), &code);
    };
    EXPECT_EQ(test("q"), KM_NONE);
    EXPECT_EQ(test("\x1b"), KM_PREFIX);
    EXPECT_EQ(test("\x1b[1"), KM_FULL_PREFIX);
    EXPECT_EQ(code, 0x200);
    EXPECT_EQ(keysused, 3);
    EXPECT_EQ(test("\x1b[1x"), KM_FULL);
    EXPECT_EQ(code, 0x300);
    EXPECT_EQ(test("\x1b[1xyz"), KM_FULL);
    EXPECT_EQ(keysused, 4);
    EXPECT_EQ(test("\x7f"), KM_FULL);
    EXPECT_EQ(code, TK_BACKSPACE);
    tcUnload();
}

// Pushed back from the last byte to the first: when the buffer is full,
// the first bytes are the ones dropped.
TEST(Keys, PushedBackBytesAreBounded) {
    ChildResult r = runChild([] {
        std::string many(1500, 'a');
        many[1499] = 'b';
        ungetkeys(reinterpret_cast<const unsigned char*>(many.data()), 1500);
        int w = pipeIn();
        close(w);
        unsigned char c = 0, last = 0;
        int n = 0;
        while (read_intern(&c) == 1) {
            n++;
            last = c;
        }
        std::printf("%d %c", n, last);
    });
    EXPECT_EQ(r.out, "1024 b");
}

// A first end of input reads as an interrupted read; a second one in a row
// means the terminal is gone: the program ends (and does not spin).
TEST(Keys, EndOfInputOnceThenTheProgramEnds) {
    ChildResult r = runChild([] {
        if (loadEntry(keyEntry()) != 0)
            std::exit(3);
        int w = pipeIn();
        feed(w, "k");
        close(w);
        keysReset();
        std::printf("%x ", twInkey());
        std::printf("%d %d ", twInkey(), keyInterrupted);
        std::fflush(stdout);
        twInkey();
        std::printf("not reached");
    });
    EXPECT_EQ(r.out, "6b -1 0 ");
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.err.find("SYS ERROR(-1171):Input/output error"), std::string::npos) << r.err;
}

// A signal during the read: a deferred interrupt gives the interrupt key at
// once (also in the middle of a sequence, whose bytes wait); a signal that
// changed nothing is read through. Each signal and each byte comes when
// the reader waits where the case needs it: in the read of a key, or in
// the wait for the rest of a sequence.
TEST(Keys, SignalsDuringTheRead) {
    ChildResult r = runChild([] {
        if (loadEntry(keyEntry()) != 0)
            std::exit(3);
        KeyVal::init();
        int w = pipeIn();
        keysReset();
        sigDeferInterrupt();
        static std::atomic<int> winches{0};
        struct sigaction sa = {};
        sa.sa_handler = [](int) { winches++; };
        sigaction(SIGWINCH, &sa, nullptr);  // no SA_RESTART: the read breaks
        std::atomic<int> keys{0};           // the keys the reader has returned
        pid_t reader = gettid();
        auto readingKey = [&](int n) {
            return waitUntil([&] { return keys == n; }) && waitBlockedIn(reader, {sysRead});
        };
        auto signalsAndBytes = [&] {
            if (!readingKey(0))
                return false;
            tgkill(getpid(), reader, SIGINT);
            if (!readingKey(1))
                return false;
            feed(w, "\x1bO");
            if (!waitBlockedIn(reader, sysPolls))  // the wait for the rest
                return false;
            tgkill(getpid(), reader, SIGINT);
            if (!waitUntil([&] { return keys == 2; }) || !waitBlockedIn(reader, sysPolls))
                return false;
            feed(w, "A");
            if (!readingKey(3))
                return false;
            tgkill(getpid(), reader, SIGWINCH);  // caught, changes nothing
            if (!waitUntil([] { return winches == 1; }) || !waitBlockedIn(reader, {sysRead}))
                return false;
            feed(w, "q");
            return true;
        };
        // A state that never came ends the input: the reader stops.
        std::thread t([&] {
            if (!signalsAndBytes())
                close(w);
        });
        for (int i = 0; i < 4; i++) {
            std::printf(i ? " %d" : "%d", ttyInkey());
            keys++;
        }
        t.join();
    });
    EXPECT_EQ(r.out, "2011 2011 2000 113") << r.err;
}

// Control-R redraws the screen and reads on; Control-P is returned (after
// a screen dump).
TEST(Keys, TtyInkeyGivesFourGLCodes) {
    ChildResult r = runChild([] {
        if (loadEntry(keyEntry("kD=\\E[3~:")) != 0)
            std::exit(3);
        KeyVal::init();
        static unsigned char table[256];
        for (int i = 0; i < 256; i++)
            table[i] = static_cast<unsigned char>(i);
        table[static_cast<unsigned char>('a')] = 'A';
        ttyCharTableIn = table;
        int w = pipeIn();
        feed(w, std::string("a\x01\x1bOP\x1bOA\x1b[3~\x7f\x1b[1~") + "\x10\x12" + "b");
        close(w);
        keysReset();
        for (int i = 0; i < 9; i++)
            std::fprintf(stderr, "%d ", ttyInkey());
        std::fprintf(stderr, "%d", twMode);
    });
    // a through the table, Control-a, F1, up, Delete (the front end's
    // delete key), backspace, Home (the Home row's code), Control-p, b;
    // the redraw entered screen mode.
    EXPECT_EQ(r.err, "65 1 3000 2000 4003 2017 1 16 98 1");
    EXPECT_NE(r.out.find("\x1b[H\x1b[2J"), std::string::npos);  // the terminal was cleared
}

}  // namespace

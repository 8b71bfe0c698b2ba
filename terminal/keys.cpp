#include "terminal/keys.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "foundation/charset.h"
#include "foundation/msg.h"
#include "runtime/signals.h"
#include "terminal/screen.h"
#include "terminal/termcap.h"
#include "terminal/tty.h"

// Rows in table order (the order breaks ties). Home, End and Delete take
// the standard termcap names kh, @7 and kD: every terminal here sends
// escape sequences for them, which read literally would arrive as ESC and
// garbage. So F14, which would be kD in the run kA..kT, takes its standard
// name F4 instead.
KeyNames keyDef[KEYDEF_ROWS + 1] = {
    {TK_HELP, "KEYHELP", "khelp", "", nullptr, nullptr},
    {tkFunction(1), "KEY1", "kf1", "k0", nullptr, nullptr},
    {tkFunction(2), "KEY2", "kf2", "k1", nullptr, nullptr},
    {tkFunction(3), "KEY3", "kf3", "k2", nullptr, nullptr},
    {tkFunction(4), "KEY4", "kf4", "k3", nullptr, nullptr},
    {tkFunction(5), "KEY5", "kf5", "k4", nullptr, nullptr},
    {tkFunction(6), "KEY6", "kf6", "k5", nullptr, nullptr},
    {tkFunction(7), "KEY7", "kf7", "k6", nullptr, nullptr},
    {tkFunction(8), "KEY8", "kf8", "k7", nullptr, nullptr},
    {tkFunction(9), "KEY9", "kf9", "k8", nullptr, nullptr},
    {tkFunction(10), "KEY10", "kf10", "k9", nullptr, nullptr},
    {tkFunction(11), "KEY11", "kf11", "kA", nullptr, nullptr},
    {tkFunction(12), "KEY12", "kf12", "kB", nullptr, nullptr},
    {tkFunction(13), "KEY13", "kf13", "kC", nullptr, nullptr},
    {tkFunction(14), "KEY14", "kf14", "F4", nullptr, nullptr},
    {tkFunction(15), "KEY15", "kf15", "kE", nullptr, nullptr},
    {tkFunction(16), "KEY16", "kf16", "kF", nullptr, nullptr},
    {tkFunction(17), "KEY17", "kf17", "kG", nullptr, nullptr},
    {tkFunction(18), "KEY18", "kf18", "kH", nullptr, nullptr},
    {tkFunction(19), "KEY19", "kf19", "kI", nullptr, nullptr},
    {tkFunction(20), "KEY20", "kf20", "kJ", nullptr, nullptr},
    {tkFunction(21), "KEY21", "kf21", "kK", nullptr, nullptr},
    {tkFunction(22), "KEY22", "kf22", "kL", nullptr, nullptr},
    {tkFunction(23), "KEY23", "kf23", "kM", nullptr, nullptr},
    {tkFunction(24), "KEY24", "kf24", "kN", nullptr, nullptr},
    {tkFunction(25), "KEY25", "kf25", "kO", nullptr, nullptr},
    {tkFunction(26), "KEY26", "kf26", "kP", nullptr, nullptr},
    {tkFunction(27), "KEY27", "kf27", "kQ", nullptr, nullptr},
    {tkFunction(28), "KEY28", "kf28", "kR", nullptr, nullptr},
    {tkFunction(29), "KEY29", "kf29", "kS", nullptr, nullptr},
    {tkFunction(30), "KEY30", "kf30", "kT", nullptr, nullptr},
    {tkFunction(31), "KEY31", "kf31", "kU", nullptr, nullptr},
    {tkFunction(32), "KEY32", "kf32", "kV", nullptr, nullptr},
    {tkFunction(33), "KEY33", "kf33", "kW", nullptr, nullptr},
    {tkFunction(34), "KEY34", "kf34", "kX", nullptr, nullptr},
    {tkFunction(35), "KEY35", "kf35", "kY", nullptr, nullptr},
    {tkFunction(36), "KEY36", "kf36", "kZ", nullptr, nullptr},
    {TK_CR, "KEYCR", "kcr", "", nullptr, nullptr},
    {TK_CR, "KEYCR", "kel", "", nullptr, nullptr},
    {TK_BACKSPACE, "KEYBACKSPACE", "kbs", "", "\x7f", "\b"},
    {TK_LEFT, "KEYLEFT", "kcub1", "kl", nullptr, nullptr},
    {TK_RIGHT, "KEYRIGHT", "kcuf1", "kr", nullptr, nullptr},
    {TK_UP, "KEYUP", "kcuu1", "ku", nullptr, nullptr},
    {TK_DOWN, "KEYDOWN", "kcud1", "kd", nullptr, nullptr},
    {TK_HOME, "KEYHOME", "khome", "kh", nullptr, nullptr},
    {TK_INSCHR, "KEYINSCHR", "kich1", "", nullptr, nullptr},
    {TK_INS, "KEYINS", "kil1", "ki", nullptr, nullptr},
    {TK_DELCHR, "KEYDELCHR", "kdch1", "kD", nullptr, nullptr},
    {TK_DEL, "KEYDEL", "kdl1", "kj", nullptr, nullptr},
    {TK_NEXT, "KEYNEXT", "knp", "kf", nullptr, nullptr},
    {TK_PREV, "KEYPREV", "kpp", "kg", nullptr, nullptr},
    {TK_TAB, "KEYTAB", "ktab", "", nullptr, nullptr},
    {TK_REDRAW, "", "kredr", "", nullptr, nullptr},
    {TK_TASK, "", "ktask", "", nullptr, nullptr},
    {TK_END, "KEYEND", "kll", "@7", nullptr, nullptr},
    {TK_ESC, "KEYESC", "", "", nullptr, nullptr},
    {TK_ERASE, "KEYERASE", "kclr", "", nullptr, nullptr},
    {0, "", "", "", nullptr, nullptr},
};
static_assert(std::size(keyDef) == KEYDEF_ROWS + 1);

int keysused = 0;
int keyInterrupted = 0;
int keyWaitMs = 500;

namespace {

constexpr int pushMax = 1024;
unsigned char pushBuf[pushMax];
int pushTop = 0;  // bytes in pushBuf; the last pushed is read first

int eofCount = 0;  // ends of input in a row

// Compares one sequence with the input; updates the result bits.
void matchOne(const char* seq, const unsigned char* input, int len, int& result, int& best,
              int code, int* out) {
    if (!seq || !*seq)
        return;
    int i = 0;
    while (i < len && seq[i] && static_cast<unsigned char>(seq[i]) == input[i])
        i++;
    if (seq[i] == '\0') {  // the sequence is complete in the input
        result |= KM_FULL;
        if (i > best) {
            best = i;
            *out = code;
        }
    } else if (i == len) {  // the input ended first
        result |= KM_PREFIX;
    }
}

// Restores the terminal and ends the program: the terminal is gone or
// broken, so no key can ever come.
[[noreturn]] void terminalLost(int err) {
    ttyRelease();
    errno = err;
    msgSysError(TTY_ERR_READ);
}

// The terminal as a key source: waitMs < 0 blocks. A read error other
// than an interrupt means the terminal is gone.
int ttyRead(void*, unsigned char* c, int waitMs) {
    if (waitMs >= 0) {
        pollfd p = {STDIN_FILENO, POLLIN, 0};
        int r = poll(&p, 1, waitMs);
        if (r < 0)
            return errno == EINTR ? -1 : 0;
        if (r == 0)
            return 0;
    }
    ssize_t n = read(STDIN_FILENO, c, 1);
    if (n < 0 && errno != EINTR) {
        if (waitMs >= 0)
            return 0;  // the blocking read that follows will tell
        terminalLost(errno);
    }
    return n < 0 ? -1 : static_cast<int>(n);
}

}  // namespace

int isPrefix(const unsigned char* input, int len, int* out) {
    int result = 0;
    int best = 0;
    for (const KeyNames* k = keyDef; k->code != 0; k++) {
        matchOne(k->sequence, input, len, result, best, k->code, out);
        matchOne(k->builtin, input, len, result, best, k->code, out);
    }
    if (result & KM_FULL)
        keysused = best;
    return result;
}

int read_intern(unsigned char* buffer) {
    if (pushTop > 0) {
        *buffer = pushBuf[--pushTop];
        return 1;
    }
    return static_cast<int>(read(STDIN_FILENO, buffer, 1));
}

void ungetkeys(const unsigned char* bytes, int count) {
    for (int i = count - 1; i >= 0 && pushTop < pushMax; i--)
        pushBuf[pushTop++] = bytes[i];
}

void keysReset() {
    pushTop = 0;
    eofCount = 0;
}

namespace {

// The bytes of one key being read: pushed-back bytes first, then the
// source.
class KeyBytes {
public:
    KeyRead read;
    void* ctx;
    unsigned char in[KEY_SEQMAX];
    int len = 0;
    bool signalled = false;  // a signal broke the read

    KeyBytes(KeyRead r, void* c) : read(r), ctx(c) {}

    // Reads the next byte onto in (waitMs < 0: as long as it takes); false
    // when none came. After a signal the bytes read so far are pushed
    // back: the key waits, the interrupt goes first.
    bool more(int waitMs) {
        if (len == KEY_SEQMAX)
            return false;
        int r;
        if (pushTop > 0) {
            in[len] = pushBuf[--pushTop];
            r = 1;
        } else {
            r = read(ctx, &in[len], waitMs);
        }
        if (r > 0) {
            len++;
            return true;
        }
        if (r < 0) {
            signalled = true;
            ungetkeys(in, len);
        }
        return false;
    }
};

// Whether the bytes are a control sequence as terminals send them for
// keys: 1 one whole sequence (ESC [, parameter and intermediate bytes and
// a final byte; the console's ESC [ [ and one byte; ESC O and one byte),
// 0 the beginning of one, -1 none.
int controlSequence(const unsigned char* in, int len) {
    auto final = [](unsigned char c) { return c >= 0x40 && c <= 0x7E; };
    if (len < 2)
        return 0;
    if (in[1] == 'O')
        return len == 2 ? 0 : len == 3 && final(in[2]) ? 1 : -1;
    if (in[1] != '[')
        return -1;
    if (len >= 3 && in[2] == '[')
        return len == 3 ? 0 : len == 4 && final(in[3]) ? 1 : -1;
    bool intermediate = false;
    for (int i = 2; i < len; i++) {
        unsigned char c = in[i];
        if (c >= 0x30 && c <= 0x3F && !intermediate)
            continue;
        if (c >= 0x20 && c <= 0x2F) {
            intermediate = true;
            continue;
        }
        return final(c) && i == len - 1 ? 1 : -1;
    }
    return 0;
}

// A character typed on a UTF-8 terminal, from its first byte on: its ISO
// 8859-1 code, or -1 with *why KEY_DROPPED for a character beyond ISO
// 8859-1 or bytes that are no UTF-8 (a byte that ended such a sequence
// early is a key of its own and is pushed back).
int utf8Key(KeyBytes& k, int* why) {
    uint32_t cp = 0;
    int r;
    while ((r = utf8Decode(k.in, static_cast<size_t>(k.len), &cp)) == 0 && k.more(keyWaitMs)) {
    }
    if (k.signalled) {
        *why = KEY_SIGNAL;
        return -1;
    }
    if (r > 0 && cp <= 0xFF)
        return static_cast<int>(cp);
    unsigned char last = k.in[k.len - 1];
    if (r < 0 && k.len > 1 && (last < 0x80 || last >= 0xC0))
        ungetkeys(&last, 1);
    *why = KEY_DROPPED;
    return -1;
}

}  // namespace

int keyDecode(KeyRead read, void* ctx, int* why) {
    KeyBytes k(read, ctx);
    if (!k.more(-1)) {
        *why = k.signalled ? KEY_SIGNAL : KEY_END;
        return -1;
    }
    *why = KEY_GOT;
    unsigned char* in = k.in;
    int code = 0;
    int m = isPrefix(in, k.len, &code);
    if (m == KM_NONE && in[0] >= 0x80 && t_utf8)
        return utf8Key(k, why);
    while ((m == KM_PREFIX || m == KM_FULL_PREFIX) && k.more(keyWaitMs))
        m = isPrefix(in, k.len, &code);
    // A whole control sequence that came within the wait but names no key
    // of the entry (Shift-Tab, a Control-arrow ...) is dropped: read as
    // Escape and typed bytes it would accept the form.
    int cs = -1;
    if ((m == KM_NONE || m == KM_PREFIX) && in[0] == KC_ESCAPE && k.len >= 2 && !k.signalled)
        while ((cs = controlSequence(in, k.len)) == 0 && k.more(keyWaitMs)) {
        }
    if (k.signalled) {
        *why = KEY_SIGNAL;
        return -1;
    }
    if (cs == 1) {
        *why = KEY_DROPPED;
        return -1;
    }
    if (m == KM_NONE || m == KM_PREFIX) {
        ungetkeys(in + 1, k.len - 1);
        return in[0];
    }
    ungetkeys(in + keysused, k.len - keysused);
    return code;
}

int twInkey() {
    ttySetRaw();
    keyInterrupted = 0;
    int why;
    int k = keyDecode(ttyRead, nullptr, &why);
    while (why == KEY_DROPPED) {
        eofCount = 0;
        twBell();
        k = keyDecode(ttyRead, nullptr, &why);
    }
    if (why == KEY_END) {
        if (++eofCount > 1)
            terminalLost(EIO);
        return -1;
    }
    if (why == KEY_SIGNAL) {
        sigPoll();
        keyInterrupted = 1;
        return -1;
    }
    eofCount = 0;
    return k;
}

/*
 * Formats numbered message texts with a checked printf-like engine and writes diagnostics to the
 * standard error. msgFormat walks a format and matches each conversion against a MsgArg. formatted
 * calls it twice, once to measure and once to fill a string of that size. Lookups go through the
 * one HelpFile that msgInit opens and return static buffers, so each result lasts only until the
 * next call of the same kind. Every diagnostic is composed in full and then written in one piece,
 * and the fatal routines exit with -1; the out-of-memory path composes its text without the heap.
 */
#include "foundation/msg.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/helpfile.h"
#include "foundation/res.h"

// ---------------------------------------------------------------------------
// Checked formatting

namespace {

// Appends to a caller's buffer, counting what did not fit.
struct Out {
    char* buf;
    size_t size;
    size_t len;

    void put(const char* p, size_t n) {
        // Copies only what fits while keeping the last byte for the NUL, but always adds the full
        // n to len, so len ends as the length the whole result needs. Example: size 5, len 3, n 4
        // gives room 1, copies 1 byte, and len becomes 7.
        if (size > 0 && len < size - 1) {
            size_t room = size - 1 - len;
            memcpy(buf + len, p, n < room ? n : room);
        }
        len += n;
    }
};

enum LengthMod { LM_NONE, LM_H, LM_HH, LM_LONG };

// Widths and precisions beyond this are taken as this: no message needs
// more, and a hostile text must not make one conversion huge.
constexpr int MAX_WIDTH = 4096;

template <class V>
void emit(Out& o, const char* spec, V v) {
    // The first snprintf only measures; the second writes into a string one byte longer, so a
    // conversion of any length up to the width clamp is produced whole before put truncates it.
    int n = snprintf(nullptr, 0, spec, v);
    if (n <= 0)
        return;
    std::string text(static_cast<size_t>(n) + 1, '\0');
    snprintf(text.data(), text.size(), spec, v);
    o.put(text.data(), static_cast<size_t>(n));
}

// "%" flags [width] [.prec] then the tail (length modifier and conversion).
std::string makeSpec(const std::string& flags, int width, int prec, const char* tail) {
    // Example: flags "-", width 8, precision 2 and tail "lld" give "%-8.2lld"; -1 leaves out the
    // width or precision.
    std::string spec = "%" + flags;
    if (width >= 0)
        spec += std::to_string(width);
    if (prec >= 0)
        spec += "." + std::to_string(prec);
    return spec + tail;
}

std::string onlyMinus(const std::string& flags) {
    // For %s, %c, %p and the natural forms only left adjustment is kept, since the other flags
    // have no defined meaning for them.
    return flags.find('-') == std::string::npos ? "" : "-";
}

long long asLongLong(const MsgArg& a) {
    switch (a.kind) {
        case MsgArg::Int:
            return a.i;
        case MsgArg::Uint:
            return a.u > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX
                                                                    : static_cast<long long>(a.u);
        case MsgArg::Real:
            // Only NaN compares unequal to itself and maps to 0; values beyond the long long range
            // clamp, because casting them would be undefined.
            if (!(a.d == a.d))
                return 0;
            if (a.d >= 9.2e18)
                return LLONG_MAX;
            if (a.d <= -9.2e18)
                return LLONG_MIN;
            return static_cast<long long>(a.d);
        default:
            return 0;
    }
}

double asDouble(const MsgArg& a) {
    switch (a.kind) {
        case MsgArg::Int:
            return static_cast<double>(a.i);
        case MsgArg::Uint:
            return static_cast<double>(a.u);
        case MsgArg::Real:
            return a.d;
        default:
            return 0;
    }
}

// The argument in its own form, keeping only left adjustment and width.
void emitNatural(Out& o, const std::string& flags, int width, const MsgArg& a) {
    std::string f = onlyMinus(flags);
    switch (a.kind) {
        case MsgArg::Int:
            emit(o, makeSpec(f, width, -1, "lld").c_str(), a.i);
            break;
        case MsgArg::Uint:
            emit(o, makeSpec(f, width, -1, "llu").c_str(), a.u);
            break;
        case MsgArg::Real:
            emit(o, makeSpec(f, width, -1, "g").c_str(), a.d);
            break;
        case MsgArg::Text:
            emit(o, makeSpec(f, width, -1, "s").c_str(), a.s != nullptr ? a.s : "(null)");
            break;
        default:
            break;
    }
}

void emitArg(Out& o, const std::string& flags, int width, int prec, LengthMod lm, char conv,
             const MsgArg& a) {
    // Values are carried at long long width, so every conversion is emitted with an ll modifier
    // and h or hh narrowing is applied here by casting. Example: 300 with %hhd becomes signed char
    // 44.
    bool numeric = a.kind == MsgArg::Int || a.kind == MsgArg::Uint || a.kind == MsgArg::Real;
    char tail[4] = {0};
    switch (conv) {
        case 'd':
        case 'i': {
            if (!numeric)
                break;
            long long v = asLongLong(a);
            if (lm == LM_H)
                v = static_cast<short>(v);
            else if (lm == LM_HH)
                v = static_cast<signed char>(v);
            emit(o, makeSpec(flags, width, prec, "lld").c_str(), v);
            return;
        }
        case 'o':
        case 'u':
        case 'x':
        case 'X': {
            // An Int of -1 printed with plain %x becomes unsigned -1 and prints ffffffff, not
            // sixteen f's.
            if (!numeric)
                break;
            unsigned long long v =
                a.kind == MsgArg::Uint ? a.u : static_cast<unsigned long long>(asLongLong(a));
            // An int argument reads as unsigned int, as it would in C.
            if (lm == LM_NONE && a.kind == MsgArg::Int && a.i >= INT_MIN && a.i <= INT_MAX)
                v = static_cast<unsigned>(a.i);
            else if (lm == LM_H)
                v = static_cast<unsigned short>(v);
            else if (lm == LM_HH)
                v = static_cast<unsigned char>(v);
            tail[0] = 'l';
            tail[1] = 'l';
            tail[2] = conv;
            emit(o, makeSpec(flags, width, prec, tail).c_str(), v);
            return;
        }
        // %c prints the low byte of the numeric value.
        case 'c':
            if (!numeric)
                break;
            emit(o, makeSpec(onlyMinus(flags), width, -1, "c").c_str(),
                 static_cast<int>(static_cast<unsigned char>(asLongLong(a))));
            return;
        case 's':
            if (a.kind != MsgArg::Text)
                break;
            emit(o, makeSpec(onlyMinus(flags), width, prec, "s").c_str(),
                 a.s != nullptr ? a.s : "(null)");
            return;
        // %p prints the address of the text argument.
        case 'p':
            if (a.kind != MsgArg::Text)
                break;
            emit(o, makeSpec(onlyMinus(flags), width, -1, "p").c_str(),
                 static_cast<const void*>(a.s));
            return;
        // Reached by f F e E g G a A; %n never gets here, since msgFormat skips it.
        default:  // floating conversions
            if (!numeric)
                break;
            tail[0] = conv;
            emit(o, makeSpec(flags, width, prec, tail).c_str(), asDouble(a));
            return;
    }
    // Reached when the argument's kind does not suit the conversion. Example: %5d given a text
    // prints that text right-adjusted in 5 columns.
    emitNatural(o, flags, width, a);
}

// An integer argument for "*"; missing or not an integer: absent.
bool takeStar(const MsgArg* args, int nargs, int& next, int& value) {
    // The argument is consumed only when it is an integer. Otherwise next stays put and the caller
    // marks the conversion missing.
    if (next >= nargs || (args[next].kind != MsgArg::Int && args[next].kind != MsgArg::Uint))
        return false;
    long long v = asLongLong(args[next++]);
    // Clamped to ±MAX_WIDTH; the sign is kept so the caller can read a negative width as left
    // adjustment.
    value = v > MAX_WIDTH ? MAX_WIDTH : v < -MAX_WIDTH ? -MAX_WIDTH : static_cast<int>(v);
    return true;
}

int readNumber(const char*& p) {
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
        // Digits go on being consumed but stop adding once the value passes MAX_WIDTH, so long
        // digit runs never overflow. Example: "99999" stops at 9999 and returns 4096.
        if (v <= MAX_WIDTH)
            v = v * 10 + (*p - '0');
        p++;
    }
    return v > MAX_WIDTH ? MAX_WIDTH : static_cast<int>(v);
}

}  // namespace

size_t msgFormat(char* out, size_t size, const char* fmt, const MsgArg* args, int nargs) {
    Out o{out, size, 0};
    int next = 0;
    const char* p = fmt != nullptr ? fmt : "";
    while (*p != '\0') {
        if (*p != '%') {
            // A run of plain text up to the next % is copied in one put.
            const char* q = strchr(p, '%');
            size_t n = q != nullptr ? static_cast<size_t>(q - p) : strlen(p);
            o.put(p, n);
            p += n;
            continue;
        }
        // start is kept so that an unusable conversion can be copied out as written.
        const char* start = p++;
        if (*p == '%') {
            o.put("%", 1);
            p++;
            continue;
        }
        std::string flags;
        while (*p != '\0' && strchr("-+ #0", *p) != nullptr)
            flags += *p++;
        bool missing = false;
        int width = -1;
        // As in C, a negative star width means left adjustment with the absolute width.
        if (*p == '*') {
            p++;
            if (!takeStar(args, nargs, next, width))
                missing = true;
            else if (width < 0) {
                flags += '-';
                width = -width;
            }
        } else if (*p >= '0' && *p <= '9') {
            width = readNumber(p);
        }
        int prec = -1;
        if (*p == '.') {
            p++;
            if (*p == '*') {
                p++;
                if (!takeStar(args, nargs, next, prec))
                    missing = true;
                else if (prec < 0)
                    prec = -1;
            } else {
                prec = readNumber(p);
            }
        }
        LengthMod lm = LM_NONE;
        if (*p == 'h') {
            lm = LM_H;
            if (*++p == 'h') {
                lm = LM_HH;
                p++;
            }
        } else {
            // All l-family, j, z, t and q modifiers collapse into one mark, since the argument
            // already carries its full width.
            while (*p != '\0' && strchr("lLqjzt", *p) != nullptr) {
                lm = LM_LONG;
                p++;
            }
        }
        char conv = *p;
        // For an unknown conversion, everything up to it is copied; the unknown character is then
        // copied as plain text on the next pass. Example: "%5y" comes out as "%5y".
        if (conv == '\0' || strchr("diouxXcsfFeEgGaApn", conv) == nullptr) {
            o.put(start, static_cast<size_t>(p - start));
            continue;
        }
        p++;
        // A conversion without an argument, including a default None, is copied whole. Example:
        // "%d" with no arguments stays "%d".
        if (missing || next >= nargs || args[next].kind == MsgArg::None) {
            o.put(start, static_cast<size_t>(p - start));
            continue;
        }
        const MsgArg& a = args[next++];
        // %n still consumes its argument, so later conversions keep their pairing, but it writes
        // nothing.
        if (conv != 'n')
            emitArg(o, flags, width, prec, lm, conv, a);
    }
    // When the result was cut short, the NUL goes at size - 1.
    if (size > 0)
        out[o.len < size ? o.len : size - 1] = '\0';
    return o.len;
}

// The whole of fmt formatted with the arguments, however long.
static std::string formatted(const char* fmt, const MsgArg* args, int nargs) {
    // With a null buffer and size 0, put never touches the buffer and the NUL step is skipped, so
    // this pass only measures.
    size_t len = msgFormat(nullptr, 0, fmt, args, nargs);
    std::string text(len + 1, '\0');
    msgFormat(text.data(), text.size(), fmt, args, nargs);
    text.resize(len);
    return text;
}

size_t msgPrintf(FILE* out, const char* text, MsgArg a, MsgArg b, MsgArg c) {
    MsgArg args[3] = {a, b, c};
    // Defaulted a, b, c are None; conversions that reach them are copied as written.
    std::string line = formatted(text, args, 3);
    fwrite(line.data(), 1, line.size(), out);
    return line.size();
}

// ---------------------------------------------------------------------------
// Lookup

static HelpFile* msgFile = nullptr;
// Long enough for the "Unknown error message" text with any int, including INT_MIN.
static char unknownText[80];
static char nonlText[MSG_MAX_TEXT + 1];
static char systemText[256];

int msgInit(const char* path) {
    // Later calls reopen on the same HelpFile object.
    if (msgFile == nullptr)
        msgFile = new HelpFile;
    return msgFile->hfOpen(path);
}

// Text of key n or -n from the message file, or null.
static const char* lookup(int n) {
    if (msgFile == nullptr)
        return nullptr;
    // hfRead returning 0 means hfText holds the entry, and that shared buffer is what callers
    // receive.
    if (msgFile->hfRead(n) == 0)
        return msgFile->hfText;
    // -INT_MIN would overflow, so INT_MIN is tried only as itself.
    if (n != INT_MIN && msgFile->hfRead(-n) == 0)
        return msgFile->hfText;
    return nullptr;
}

const char* msgGet(int n) {
    const char* text = lookup(n);
    if (text != nullptr)
        return text;
    snprintf(unknownText, sizeof unknownText, "Unknown error message %d.\n", n);
    return unknownText;
}

const char* msgGetNonl(int n) {
    // Texts longer than MSG_MAX_TEXT are cut here; only one trailing newline is removed.
    snprintf(nonlText, sizeof nonlText, "%s", msgGet(n));
    size_t len = strlen(nonlText);
    if (len > 0 && nonlText[len - 1] == '\n')
        nonlText[len - 1] = '\0';
    return nonlText;
}

const char* msgGetSystem(int n) {
    const char* text = lookup(n);
    if (text != nullptr)
        return text;
    // Takes |n|, with INT_MIN mapped to INT_MAX to avoid overflowing the negation.
    int e = n == INT_MIN ? INT_MAX : (n < 0 ? -n : n);
    const char* desc = strerrordesc_np(e);
    // Without a description, the result is just the newline.
    snprintf(systemText, sizeof systemText, "%s\n", desc != nullptr ? desc : "");
    return systemText;
}

// ---------------------------------------------------------------------------
// Diagnostics

// Message n formatted with the arguments. Texts among the arguments are
// copied first: one of them may be an earlier msgGet result, which the
// lookup of n overwrites.
static std::string formatMessage(int n, const MsgArg* args, int nargs) {
    // Four slots hold up to four arguments, the most any caller here passes (msgLocError).
    std::string copies[4];
    MsgArg own[4];
    for (int i = 0; i < nargs && i < 4; i++) {
        own[i] = args[i];
        if (args[i].kind == MsgArg::Text && args[i].s != nullptr) {
            copies[i] = args[i].s;
            own[i].s = copies[i].c_str();
        }
    }
    return formatted(msgGet(n), own, nargs);
}

// One write, so that a diagnostic is never interleaved with other output.
static void writeStderr(const std::string& text) {
    fwrite(text.data(), 1, text.size(), stderr);
    fflush(stderr);
}

// printf into a string, for the fixed prefixes composed here.
static std::string sformat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
static std::string sformat(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    // Two va_start passes, because a va_list cannot be reused once vsnprintf has consumed it.
    int n = vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    if (n <= 0)
        return "";
    std::string text(static_cast<size_t>(n) + 1, '\0');
    va_start(ap, fmt);
    vsnprintf(text.data(), text.size(), fmt, ap);
    va_end(ap);
    text.resize(static_cast<size_t>(n));
    return text;
}

void msgMessage(int n, MsgArg a, MsgArg b, MsgArg c) {
    MsgArg args[3] = {a, b, c};
    writeStderr(formatMessage(n, args, 3));
}

void msgWarning(int n, MsgArg a, MsgArg b, MsgArg c) {
    MsgArg args[3] = {a, b, c};
    // No newline is added here; the prefix and text end as the message text ends.
    writeStderr(sformat("ERROR(%d):", n) + formatMessage(n, args, 3));
}

void msgSysWarning(int n, int e, MsgArg a, MsgArg b, MsgArg c) {
    MsgArg args[3] = {a, b, c};
    // The prefix carries both numbers and the system's text for e, then message n follows.
    std::string head = sformat("SYS ERROR(%d,%d):%s\n", n, e, msgGetSystem(e));
    writeStderr(head + formatMessage(n, args, 3));
}

void msgError(int n, MsgArg a, MsgArg b, MsgArg c) {
    msgWarning(n, a, b, c);
    exit(-1);
}

const char* msgActivity = "starting";

void msgNoMemory(const char* what) {
    static char text[600];
    const char* format = "Out of memory while %s.\n";
    // The message file's text only when it is at hand without allocating.
    if (msgFile != nullptr) {
        int i = msgFile->hfFind(MSG_ERR_NO_MEMORY);
        // The file's text is used only when its length is below the existing text capacity;
        // otherwise the built-in format stays.
        if (i >= 0 && msgFile->hfIndex[i].length < msgFile->hfTextCap && msgFile->hfReadAt(i) == 0)
            format = msgFile->hfText;
    }
    int n = snprintf(text, sizeof text, "ERROR(%d):", MSG_ERR_NO_MEMORY);
    MsgArg arg(what ? what : "working");
    // The text and the formatting both use static storage; msgFormat allocates only when a
    // conversion is emitted.
    msgFormat(text + n, sizeof text - static_cast<size_t>(n), format, &arg, 1);
    // Pending standard output is flushed first, so it appears before the error.
    fflush(stdout);
    // fputs rather than writeStderr, which would need a std::string.
    fputs(text, stderr);
    fflush(stderr);
    exit(-1);
}

void msgOnNoMemory() { msgNoMemory(msgActivity); }

int msgFinishStdout() {
    // errno is cleared so that a failure flagged only by ferror can be reported as EIO.
    errno = 0;
    if (fflush(stdout) != 0 || ferror(stdout)) {
        if (errno == 0)
            errno = EIO;
        return -1;
    }
    // EBADF means the descriptor was already closed, which is not counted as a failure.
    if (close(STDOUT_FILENO) != 0 && errno != EBADF)
        return -1;
    return 0;
}

void msgSysError(int n, MsgArg a, MsgArg b, MsgArg c) {
    // errno is saved before anything else, because formatting and lookups may change it.
    int e = errno;
    MsgArg args[3] = {a, b, c};
    writeStderr(sformat("SYS ERROR(%d):%s\n", n, strerror(e)) + formatMessage(n, args, 3));
    exit(-1);
}

void msgLocError(int n, const MsgLocation& loc, MsgArg a, MsgArg b) {
    // Arguments go in the order file, line, a, b, even though MsgLocation declares line first.
    MsgArg args[4] = {loc.file, loc.line, a, b};
    writeStderr(sformat("ERROR(%d):", n) + formatMessage(n, args, 4) + "\n");
    exit(-1);
}

void defInternalError(const char* file, int line) {
    writeStderr(sformat("INTERNAL ERROR:%s(%d).\n", file != nullptr ? file : "", line));
    exit(-1);
}

InternalErrorHook msgInternalError = {defInternalError};

void InternalErrorHook::operator()(const char* file, int line) const {
    (proc != nullptr ? proc : defInternalError)(file, line);
    exit(-1);
}

InternalErrorHook& InternalErrorHook::operator=(InternalErrorProc p) {
    // Assigning null restores the default, so proc is never left null by assignment.
    proc = p != nullptr ? p : defInternalError;
    return *this;
}

// ---------------------------------------------------------------------------
// Display helpers, i2a and traces

void DoErrorDisplay(int, const char* text) { writeStderr(text != nullptr ? text : ""); }

void ErrorDisplay(const char* fmt, ...) {
    char line[2048];
    va_list ap;
    va_start(ap, fmt);
    // Lines longer than 2047 bytes are truncated.
    vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    DoErrorDisplay(1, line);
}

void WarningDisplay(const char* fmt, ...) {
    char line[2048];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    DoErrorDisplay(2, line);
}

const char* i2a(int n) {
    // "-2147483648" and its NUL need 12 bytes.
    static char texts[10][12];
    // Ten results stay valid at once; the eleventh call reuses the first buffer.
    static int next = 0;
    char* text = texts[next];
    next = (next + 1) % 10;
    snprintf(text, sizeof texts[0], "%d", n);
    return text;
}

static void trace(const char* fmt, va_list ap) {
    char line[1028];
    // Traces longer than 1027 bytes are truncated.
    vsnprintf(line, sizeof line, fmt, ap);
    writeStderr(line);
}

void tovdebug(int level, const char* fmt, ...) {
    // The resource is read on every call, so a change to it takes effect at once.
    if (Res::resGetNum("tovrun.tovdebug") < level)
        return;
    va_list ap;
    va_start(ap, fmt);
    trace(fmt, ap);
    va_end(ap);
}

void tovstderr(int, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    trace(fmt, ap);
    va_end(ap);
}

/*
 * Two expanders of capability strings. tcExpand runs a stack language of percent codes over ten
 * parameters, 26 registers local to one call and the 26 global glRegs. tcGoto interprets the older
 * cursor-motion codes on a line and column pair. Both write through SeqOut, which stores at most
 * TC_SEQMAX bytes and returns a count without a terminating NUL; tparam1 adds it. Popping an empty
 * stack yields 0 and pushes onto a full one are dropped, so malformed text still produces output.
 */
#include "terminal/tcseq.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "terminal/tcescape.h"

// Shared by every tcExpand call and never reset by it: %S stores here and %G reads back, so values
// carry from one expansion to the next.
int glRegs[26];
int saveGlRegs[26];

// A snapshot of the global registers that tcRestoreZARegs copies back.
void tcStoreZARegs() { std::memcpy(saveGlRegs, glRegs, sizeof glRegs); }
void tcRestoreZARegs() { std::memcpy(glRegs, saveGlRegs, sizeof glRegs); }

namespace {

// Bounded output of one expansion.
class SeqOut {
public:
    char* out;
    int len = 0;

    explicit SeqOut(char* o) : out(o) {}
    // Bytes past TC_SEQMAX are dropped silently, so len never exceeds TC_SEQMAX.
    void put(char c) {
        if (len < TC_SEQMAX)
            out[len++] = c;
    }
    // v in decimal, at least width digits, padded with pad.
    void number(int v, int width, char pad) {
        char digits[16];
        int n = 0;
        // The magnitude is taken in unsigned so that INT_MIN negates without overflow: 0u -
        // 0x80000000 is 0x80000000.
        unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
        do {
            digits[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        // Digits are gathered last first. A blank pad puts the sign inside the width (-5 at width
        // 3 gives " -5"), while a zero pad puts it in front of the zeros (gives "-005").
        if (v < 0 && pad == ' ')
            digits[n++] = '-';
        while (n < width)
            digits[n++] = pad;
        if (v < 0 && pad == '0')
            put('-');
        while (n > 0)
            put(digits[--n]);
    }
};

// Pushes past TC_STACKMAX are dropped, and popping an empty stack gives 0.
class Stack {
public:
    int v[TC_STACKMAX];
    int depth = 0;
    void push(int x) {
        if (depth < TC_STACKMAX)
            v[depth++] = x;
    }
    int pop() { return depth > 0 ? v[--depth] : 0; }
};

// Arithmetic without signed overflow: results wrap like the machine's.
int wrap(int64_t x) { return static_cast<int>(static_cast<uint32_t>(x)); }

int isLower(char c) { return c >= 'a' && c <= 'z'; }

// Skips from p (just behind a %t or %e) to the code that ends the skip: for
// a %t the matching %e or %;, for a %e the matching %;. Returns the
// position behind that code.
const char* skipBranch(const char* p, bool toElse) {
    // Depth counts the nested %? codes, so an inner %e or %; does not end the skip.
    int depth = 0;
    while (*p) {
        if (*p != '%') {
            p++;
            continue;
        }
        char c = p[1];
        // A "%" that ends the text stops the skip at the terminating NUL.
        if (c == '\0')
            return p + 1;
        p += 2;
        if (c == '?') {
            depth++;
        } else if (c == ';') {
            if (depth == 0)
                return p;
            depth--;
        } else if (c == 'e' && depth == 0 && toElse) {
            return p;
        } else if (c == '\'' && p[0] && p[1] == '\'') {
            p += 2;
        }
    }
    // With no closing code, the skip reaches the end of the text, and so does the expansion.
    return p;
}

// The state of one expansion: the parameters (%i changes 1 and 2), the
// 26 registers local to it and the value stack.
struct Machine {
    int params[10];
    // Local registers start at zero in each expansion.
    int local[26] = {};
    Stack stack;
};

// Acts on the percent code c, whose operands start at s; returns the
// position behind the code.
const char* percentCode(char c, const char* s, Machine& m, SeqOut& o) {
    // A code whose operand is malformed emits "%" and the code letter as text, and leaves s at the
    // operand so that it is read on as text.
    switch (c) {
        case '%':
            o.put('%');
            break;
        case 'c':
            o.put(static_cast<char>(m.stack.pop()));
            break;
        case 'd':
            o.number(m.stack.pop(), 1, ' ');
            break;
        case '2':
        case '3':
            if (*s == 'd') {
                s++;
                // The width comes from the code digit, with a blank pad: "%3d" of 7 gives "  7".
                o.number(m.stack.pop(), c - '0', ' ');
            } else {
                o.put('%');
                o.put(c);
            }
            break;
        case '0':
            if ((*s == '2' || *s == '3') && s[1] == 'd') {
                // "%02d" of 7 gives "07", and "%03d" of 7 gives "007".
                o.number(m.stack.pop(), *s - '0', '0');
                s += 2;
            } else {
                o.put('%');
                o.put(c);
            }
            break;
        case 'p':
            if (*s >= '0' && *s <= '9')
                m.stack.push(m.params[*s++ - '0']);
            else {
                o.put('%');
                o.put(c);
            }
            break;
        case 'P':
        case 'g':
        case 'S':
        case 'G':
            if (isLower(*s)) {
                // Only the letters a to z are register names, so r is in 0..25.
                int r = *s++ - 'a';
                if (c == 'P')
                    m.local[r] = m.stack.pop();
                else if (c == 'g')
                    m.stack.push(m.local[r]);
                else if (c == 'S')
                    glRegs[r] = m.stack.pop();
                else
                    m.stack.push(glRegs[r]);
            } else {
                o.put('%');
                o.put(c);
            }
            break;
        case '\'':
            if (s[0] && s[1] == '\'') {
                // The byte is pushed as unsigned, so a high byte pushes a positive value.
                m.stack.push(static_cast<unsigned char>(s[0]));
                s += 2;
            } else {
                o.put('%');
                o.put(c);
            }
            break;
        case '{': {
            const char* q = s;
            int64_t v = 0;
            while (*q >= '0' && *q <= '9') {
                // Digits after the value reaches INT32_MAX are still consumed but not added, so
                // "%{99999999999}" pushes INT32_MAX.
                if (v < INT32_MAX)
                    v = v * 10 + (*q - '0');
                q++;
            }
            // An empty "%{}" or a missing "}" is emitted as text.
            if (*q == '}' && q > s) {
                m.stack.push(v > INT32_MAX ? INT32_MAX : static_cast<int>(v));
                s = q + 1;
            } else {
                o.put('%');
                o.put(c);
            }
            break;
        }
        case '+':
        case '-':
        case '*':
        case '/':
        case 'm':
        case '&':
        case '|':
        case '^':
        case '=':
        case '<':
        case '>': {
            // The top of the stack is the right operand, so "%p1%p2%-" computes p1 - p2.
            int64_t b = m.stack.pop(), a = m.stack.pop();
            int64_t r = 0;
            switch (c) {
                case '+':
                    r = a + b;
                    break;
                case '-':
                    r = a - b;
                    break;
                case '*':
                    r = a * b;
                    break;
                case '/':
                    // The quotient is taken in 64 bits, so INT_MIN / -1 gives 2^31, which wrap
                    // turns back into INT_MIN.
                    r = b == 0 ? 0 : a / b;
                    break;  // no division by zero
                case 'm':
                    r = b == 0 ? 0 : a % b;
                    break;
                case '&':
                    r = a & b;
                    break;
                case '|':
                    r = a | b;
                    break;
                case '^':
                    r = a ^ b;
                    break;
                case '=':
                    r = a == b;
                    break;
                case '<':
                    r = a < b;
                    break;
                case '>':
                    r = a > b;
                    break;
            }
            // For example, INT32_MAX + 1 is pushed as INT32_MIN.
            m.stack.push(wrap(r));
            break;
        }
        case '!':
            m.stack.push(m.stack.pop() == 0);
            break;
        case '~':
            m.stack.push(~m.stack.pop());
            break;
        case 'i':
            // Only params[1] and params[2], the values %p1 and %p2 push, are raised by one.
            m.params[1] = wrap(int64_t(m.params[1]) + 1);
            m.params[2] = wrap(int64_t(m.params[2]) + 1);
            break;
        case '?':
        // These are markers only; the condition is tested at %t.
        case ';':
            break;
        case 't':
            // On a false condition, expansion resumes behind the matching %e (the else part) or
            // the %;.
            if (m.stack.pop() == 0)
                s = skipBranch(s, true);
            break;
        case 'e':
            // Reaching %e means the then part ran, so the else part is skipped to its %;.
            s = skipBranch(s, false);
            break;
        default:
            // An unknown code emits only its letter: "%x" gives "x".
            o.put(c);
            break;
    }
    return s;
}

// Used in place of params when the caller passes null.
const int zeroParams[10] = {};

}  // namespace

int tcExpand(const char* text, const int* params, char* out) {
    if (!text)
        return 0;
    Machine m;
    // A non-null params must hold at least ten ints.
    std::memcpy(m.params, params ? params : zeroParams, sizeof m.params);
    SeqOut o(out);
    const char* end = text + std::strlen(text);
    const char* s = text;
    while (s < end) {
        char c = *s;
        // Escapes are decoded before percent codes. A "\" or "^" at the very end is put as it
        // stands.
        if ((c == '\\' || c == '^') && s + 1 < end) {
            TcEscape e = tcDecodeEscape(s, end, TcDialect::sequence);
            o.put(e.byte);
            s = e.next;
        } else if (c == '%' && s + 1 < end) {
            s = percentCode(s[1], s + 2, m, o);
        } else {
            o.put(c);  // also a "\", "^" or "%" that ends the text
            s++;
        }
    }
    return o.len;
}

// Each output code sends the current value, line first and then column, and moves cur to the next
// one.
int tcGoto(const char* cm, int line, int column, char* out) {
    if (!cm)
        return 0;
    int v[2] = {line, column};
    int cur = 0;
    // The current parameter; past either end it reads as 0 and takes no
    // change.
    auto val = [&]() -> int { return cur >= 0 && cur < 2 ? v[cur] : 0; };
    auto set = [&](int64_t x) {
        if (cur >= 0 && cur < 2)
            v[cur] = wrap(x);
    };
    SeqOut o(out);
    const char* s = cm;
    while (*s) {
        char c = *s++;
        if (c != '%') {
            o.put(c);
            continue;
        }
        c = *s;
        // A "%" that ends the text is dropped.
        if (c == '\0')
            break;
        s++;
        switch (c) {
            case 'd':
                o.number(val(), 1, '0');
                cur++;
                break;
            case '2':
            case '3':
                // Unlike tcExpand's %2d, this pads with zeros: 5 gives "05".
                o.number(val(), c - '0', '0');
                cur++;
                break;
            case '.':
                // The value goes out with its high bit set: 5 gives 0x85.
                o.put(static_cast<char>(val() | 0x80));
                cur++;
                break;
            case '+':
                if (*s) {
                    // The next byte is added to the value: "%+ " with 5 sends 5 + 32 = 37.
                    o.put(static_cast<char>(val() + *s++));
                    cur++;
                }
                break;
            case 'C':
                if (*s) {
                    int x = val();
                    // A value of 96 or more first sends x/96, then the remainder plus the offset:
                    // 200 with " " sends 2, then 8 + 32 = 40.
                    if (x >= 96) {
                        o.put(static_cast<char>(x / 96));
                        x %= 96;
                    }
                    o.put(static_cast<char>(x + *s++));
                    cur++;
                }
                break;
            case '>':
                if (s[0] && s[1]) {
                    // %>xy adds y when the value is greater than x, without moving to the next
                    // parameter.
                    if (val() > static_cast<unsigned char>(s[0]))
                        set(int64_t(val()) + static_cast<unsigned char>(s[1]));
                    s += 2;
                }
                break;
            case 'r':
                // Swaps the values but not cur, so the swapped column is sent first.
                std::swap(v[0], v[1]);
                break;
            case 'i':
                // Both values rise by one, whatever cur is.
                v[0] = wrap(int64_t(v[0]) + 1);
                v[1] = wrap(int64_t(v[1]) + 1);
                break;
            case 'n':
                v[0] ^= 0x60;
                v[1] ^= 0x60;
                break;
            case 'm':
                v[0] ^= 0x7F;
                v[1] ^= 0x7F;
                break;
            case 'B':
                set(int64_t(val()) + int64_t(val() / 10) * 6);
                break;
            case 'D':
                set(int64_t(val()) - 2 * int64_t(val() % 16));
                break;
            case 'f':
                // After %f or %b, cur may leave 0..1; val then reads 0 and set does nothing.
                cur++;
                break;
            case 'b':
                cur--;
                break;
            case 'a':
                // In "%a" plus op, kind and argument, kind "p" names a parameter by argument minus
                // '@' ('@' the line, 'A' the column); any other kind uses the argument byte
                // itself. Unknown ops leave the value as it is, but all three bytes are still
                // consumed.
                if (s[0] && s[1] && s[2]) {
                    char op = s[0], kind = s[1];
                    int k = s[2] - '@';
                    int operand = kind == 'p' ? (k >= 0 && k < 2 ? v[k] : 0)
                                              : static_cast<unsigned char>(s[2]);
                    int64_t x = val();
                    switch (op) {
                        case '=':
                            x = operand;
                            break;
                        case '+':
                            x += operand;
                            break;
                        case '-':
                            x -= operand;
                            break;
                        case '*':
                            x *= operand;
                            break;
                        case '/':
                            x = operand == 0 ? x : x / operand;
                            break;
                    }
                    set(x);
                    s += 3;
                }
                break;
            case '%':
                o.put('%');
                break;
            default:
                // Unknown codes consume their letter and send nothing, unlike in tcExpand.
                break;
        }
    }
    return o.len;
}

char* tparam1(const char* cm, char* buffer, const int* params) {
    // params[0] is the line and params[1] the column; both are 0 for null params.
    int n = tcGoto(cm, params ? params[0] : 0, params ? params[1] : 0, buffer);
    // buffer needs room for the count plus the NUL.
    buffer[n] = '\0';
    return buffer;
}

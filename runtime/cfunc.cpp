/*
 * The interface of C functions to the value stack. The pop functions take the top value off and
 * convert it into the caller's variable. Those that return int pass back the conversion's code,
 * and the others give the converted value (NULL as 0, see Field::the_*). The push and ret
 * functions put native values on the stack as temporaries, and each ret form pushes just as its
 * push form does. tov_fatal reports an error and ends the program.
 */
#include "runtime/cfunc.h"

#include <cstdio>

#include "foundation/msg.h"
#include "runtime/arghelp.h"
#include "runtime/errors.h"
#include "runtime/init.h"
#include "runtime/stack.h"

// --- pops -------------------------------------------------------------------------

void popdate(int32_t* day) { *day = stPop()->the_Date(); }

int popshort(int16_t* v) { return stPop()->sto_short(v); }

int poplong(int32_t* v) { return stPop()->sto_long(v); }

// The conversion writes 32 bits into n, and *v is set even when the conversion fails.
int popint(int* v) {
    int32_t n = 0;
    int r = stPop()->sto_long(&n);
    *v = n;
    return r;
}

void popflo(float* v) { *v = stPop()->the_float(); }

void popdub(double* v) { *v = stPop()->the_double(); }

int popdec(decimal* v) { return stPop()->sto_decimal(v); }

void popquote(char* buffer, int length) {
    // The value is popped even without a buffer, so the stack stays balanced. lenPadded fills the
    // text out to the buffer's length, ending with a NUL.
    const Field* f = stPop();
    if (buffer && length > 0)
        f->the_char(buffer, length, termNul, lenPadded);
}

// The value's stored width, but never more than the caller's buffer.
void popvchar(char* buffer, int length) {
    const Field* f = stPop();
    if (buffer && length > 0)
        f->the_char(buffer, length, termNul, lenFull);
}

int popdtime(Datetime* v, int qualifier) {
    // The qualifier is set first, so the value converts to the fields it names.
    v->qual = static_cast<uint16_t>(qualifier);
    return stPop()->sto_Datetime(v);
}

// --- pushes -----------------------------------------------------------------------

void pushdate(int32_t day) { op_pushVal_Date(day); }
void pushdec(const decimal* v) { op_pushVal_decimal(v); }
void pushint(int v) { op_pushVal_long(v); }
void pushlong(int32_t v) { op_pushVal_long(v); }
void pushshort(int v) { op_pushVal_short(static_cast<int16_t>(v)); }
void pushflo(const float* v) { op_pushVal_float(*v); }
void pushdub(const double* v) { op_pushVal_double(*v); }

// The caller's buffer is pushed itself, with no copy. A null buffer or a negative length pushes an
// empty text from static storage.
void pushquote(char* buffer, int length) {
    static char empty[1] = "";
    if (!buffer || length < 0) {
        buffer = empty;
        length = 0;
    }
    op_pushFixChar(buffer, length);
}
void pushvchar(char* buffer, int length) { pushquote(buffer, length); }
void pushdtime(const Datetime* v) { op_pushVal_Datetime(v); }

void retdate(int32_t day) { pushdate(day); }
void retdec(const decimal* v) { pushdec(v); }
void retint(int v) { pushint(v); }
void retlong(int32_t v) { pushlong(v); }
void retshort(int v) { pushshort(v); }
void retflo(const float* v) { pushflo(v); }
void retdub(const double* v) { pushdub(v); }
// Unlike pushquote, the text is copied into string space, so the caller's buffer may change
// afterwards. A null pointer gives "".
void retquote(const char* text) { op_pushVal_char(text ? text : ""); }
void retvchar(const char* text) { retquote(text); }

// --- fatal errors -----------------------------------------------------------------

void tov_fatal(const char* file, int line, int n) {
    if (!file)
        file = "??";
    // stdout is flushed first, so what the program printed comes before the error. The location is
    // printed raw, then again as messages after rtsExit, and myExit does not return.
    std::fflush(stdout);
    std::fprintf(stderr, "%s(%d):%d\n", file, line, n);
    rtsExit();
    msgPrintf(stderr, msgGet(RTS_MSG_CFUNC_ERROR), n);
    msgPrintf(stderr, msgGet(RTS_MSG_ERROR_AT), file, line);
    msgPrintf(stderr, "%s", msgGet(n));
    std::fflush(stderr);
    myExit(-1);
}

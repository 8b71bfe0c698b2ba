/* The C-function interface of a custom runner: the routines with which a
 * site's C function takes its arguments from the value stack, converted to
 * C types, and pushes its results. Such a function has the builtin form
 *
 *     int f(int nargs)
 *
 * It pops its nargs arguments, the last one first, pushes its results with
 * the ret* routines and returns how many it pushed. The site lists its
 * functions in its own table
 *
 *     const UsrFunction usrFunctions[] = {{"name", f, nargs, nresults}, ...,
 *                                         {0, 0, 0, 0}};
 *
 * (counts -1 for any number) and, if it shares C globals, the table of
 * them (UsrData usrData[] = {..., {0, 0}}), and links them with the runner's
 * main object and the run-time library of the link kit. A table the site
 * leaves out is the kit's empty one. Its functions shadow the runtime
 * builtins of the same name.
 *
 * This header serves C and C++ callers alike. */
#ifndef TOV_RUNTIME_CFUNC_H
#define TOV_RUNTIME_CFUNC_H

#ifdef __cplusplus
#include <cstdint>

#include "runtime/ext.h"
#include "runtime/status.h"
#include "values/datetime.h"
#include "values/decimal.h"
#else
#include <stdint.h>

/* The 22-byte base-100 decimal of DECIMAL and MONEY. */
typedef struct decimal {
    int16_t exponent;   /* power of 100 */
    int16_t sign;       /* 1 positive, 0 negative, -1 NULL */
    int16_t count;      /* digit pairs in use */
    uint8_t digits[16]; /* base-100 digits, most significant first */
} decimal;
/* A DATETIME value: its qualifier, then a decimal. */
typedef struct Datetime {
    uint16_t qual;
    decimal dec;
} Datetime;
_Static_assert(sizeof(decimal) == 22, "decimal is 22 bytes");
_Static_assert(sizeof(Datetime) == 24, "Datetime is 24 bytes");

/* One row of a builtin table; a table ends with a row whose name is null. */
typedef int (*BuiltinFn)(int nargs);
typedef struct UsrFunction {
    const char* name;
    BuiltinFn function;
    int nArgs; /* -1: any number */
    int nRets; /* -1: any number */
} UsrFunction;
/* A C global shared with the program: its name and its value cell. */
typedef struct UsrData {
    const char* name;
    void* field;
} UsrData;
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Pops: each takes the top value off the stack and converts it. Popping
 * more values than were pushed is an internal error of the stack. */
void popdate(int32_t* day); /* DATE day number */
int popshort(int16_t* v);   /* 0 or the range error */
int poplong(int32_t* v);    /* 0 or the range error */
int popint(int* v);         /* as poplong */
void popflo(float* v);      /* NULL gives 0 */
void popdub(double* v);     /* NULL gives 0 */
int popdec(decimal* v);     /* 0 or the conversion error */
/* Text into a buffer of length bytes, NUL included: blank-padded to the
 * buffer (popquote), or of the value's stored width cut to the buffer
 * (popvchar). */
void popquote(char* buffer, int length);
void popvchar(char* buffer, int length);
/* Sets the qualifier into *v, then converts the value to it; 0 or the
 * conversion error. */
int popdtime(Datetime* v, int qualifier);

/* Pushes of arguments (for calls the function makes) and of results. */
void pushdate(int32_t day);
void pushdec(const decimal* v);
void pushint(int v);
void pushlong(int32_t v);
void pushshort(int v); /* the low 16 bits */
void pushflo(const float* v);
void pushdub(const double* v);
/* The caller's buffer itself, length bytes, not copied: it must outlive
 * the value on the stack. */
void pushquote(char* buffer, int length);
void pushvchar(char* buffer, int length);
void pushdtime(const Datetime* v);

void retdate(int32_t day);
void retdec(const decimal* v);
void retint(int v);
void retlong(int32_t v);
void retshort(int v);
void retflo(const float* v);
void retdub(const double* v);
/* A copy of the NUL-terminated text. */
void retquote(const char* text);
void retvchar(const char* text);

/* A fatal error in C code: "file(line):n", the run-time's exit, messages
 * -1312 with n, -1314 with file and line, and the text of message n on
 * the standard error; exit status -1. */
void tov_fatal(const char* file, int line, int n);

#ifdef __cplusplus
}
#endif

#endif

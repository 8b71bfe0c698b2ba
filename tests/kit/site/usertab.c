/* A site's own C functions for a custom runner, written in C against the
 * installed interface header. */
#include <stdio.h>
#include <string.h>

#include "runtime/cfunc.h"

/* c_sum(...): the sum of any number of INTEGER arguments. */
static int c_sum(int nargs)
{
    int32_t total = 0, v;
    for (int i = 0; i < nargs; i++) {
        poplong(&v);
        total += v;
    }
    retlong(total);
    return 1;
}

/* c_quote(text): the text as popquote gives it in 8 bytes, in brackets. */
static int c_quote(int nargs)
{
    char buf[8], out[16];
    (void)nargs;
    popquote(buf, sizeof buf);
    snprintf(out, sizeof out, "[%s]", buf);
    retquote(out);
    return 1;
}

/* c_vchar(text): at most 4 bytes of the text; guard bytes around the
 * buffer show a write past it. */
static int c_vchar(int nargs)
{
    struct {
        char before[4];
        char buf[5];
        char after[4];
    } b;
    (void)nargs;
    memset(&b, '#', sizeof b);
    popvchar(b.buf, sizeof b.buf);
    retvchar(memcmp(b.after, "####", 4) == 0 && memcmp(b.before, "####", 4) == 0 ? b.buf : "OVERFLOW");
    return 1;
}

/* c_numbers(s, f, d, m, day): s + 1, f * 2, d / 4, m, day + 1. */
static int c_numbers(int nargs)
{
    int32_t day;
    decimal m;
    double d;
    float f;
    int16_t s;
    (void)nargs;
    popdate(&day);
    popdec(&m);
    popdub(&d);
    popflo(&f);
    popshort(&s);
    s++;
    f *= 2;
    d /= 4;
    day++;
    retshort(s);
    retflo(&f);
    retdub(&d);
    retdec(&m);
    retdate(day);
    return 5;
}

/* c_range(v): what popshort says of v. */
static int c_range(int nargs)
{
    int16_t s;
    (void)nargs;
    retint(popshort(&s));
    return 1;
}

/* length(text): shadows the runtime builtin of that name. */
static int c_length(int nargs)
{
    char buf[64];
    (void)nargs;
    popvchar(buf, sizeof buf);
    retint(1000 + (int)strlen(buf));
    return 1;
}

/* c_underflow(...): pops one value more than it was given. */
static int c_underflow(int nargs)
{
    int32_t v;
    for (int i = 0; i <= nargs; i++)
        poplong(&v);
    return 0;
}

/* c_fatal(n): a fatal error of C code. */
static int c_fatal(int nargs)
{
    int32_t n;
    (void)nargs;
    poplong(&n);
    tov_fatal("usertab.c", 42, n);
    return 0;
}

const UsrFunction usrFunctions[] = {
    {"c_sum", c_sum, -1, 1},
    {"c_quote", c_quote, 1, 1},
    {"c_vchar", c_vchar, 1, 1},
    {"c_numbers", c_numbers, 5, 5},
    {"c_range", c_range, 1, 1},
    {"length", c_length, 1, 1},
    {"c_underflow", c_underflow, -1, 0},
    {"c_fatal", c_fatal, 1, 0},
    {0, 0, 0, 0},
};

/* A site that shares no C globals may leave its usrData table out: the
 * link kit's empty one stands in (built so with -DSITE_FUNCTIONS_ONLY). */
#ifndef SITE_FUNCTIONS_ONLY
UsrData usrData[] = {{0, 0}};
#endif

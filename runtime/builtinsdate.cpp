/*
 * Date and time builtins of the convention int f(int nargs). Each one checks its argument count
 * and pops its arguments from the last, which is on top, down to the first. It then pushes one
 * result and returns 1, its count of results. A NULL argument gives a NULL result without an
 * error. A conversion that fails raises its code but still pushes a result, so the stack keeps its
 * shape. popDate and datePart hold the steps that DATE and the part functions share.
 */
#include "runtime/builtinsdate.h"

#include <cstring>

#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/status.h"
#include "values/date.h"
#include "values/datetime.h"

namespace {

// A conversion that failed is raised as an error; the result stays NULL.
void conversionFailed(int code) { exeptionRaise(EXC_ERROR, code); }

// Pops a value as a day number: NULL_DATE for NULL and for a value that
// is no date (its error raised).
int32_t popDate() {
    // The argument is taken as it stands, so it can be tested for NULL before any conversion, and
    // a NULL raises nothing.
    Field* f;
    op_popArg_FieldP(f);
    int32_t day = NULL_DATE;
    if (f->isNull())
        return NULL_DATE;
    if (int code = f->sto_Date(&day)) {
        conversionFailed(code);
        return NULL_DATE;
    }
    return day;
}

// The shared body of DAY, MONTH, YEAR and WEEKDAY. line is the number given to the internal-error
// hook. The part's result is pushed as a SMALLINT.
int datePart(int nargs, int line, int (*part)(int32_t)) {
    builtinArgs(nargs, 1, "r_tov", line);
    op_pushVal_short(int16_t(part(popDate())));
    return 1;
}

}  // namespace

int rts_time(int nargs) {
    builtinArgs(nargs, 0, "r_tov", 50);
    stPushChar(dateSysTime());
    return 1;
}

int rts_today(int nargs) {
    builtinArgs(nargs, 0, "r_tov", 51);
    op_pushVal_Date(dateSysDate());
    return 1;
}

int rts_current(int nargs) {
    builtinArgs(nargs, 1, "r_tov", 52);
    int16_t qual;
    // The qualifier is the last argument, so it is on top and is popped first.
    op_popArg_short(qual);
    op_pushVal_Datetime(datetimeCurrent(qual));
    return 1;
}

int rts_extend(int nargs) {
    builtinArgs(nargs, 2, "r_tov", 54);
    int16_t qual;
    op_popArg_short(qual);
    Field* f;
    op_popArg_FieldP(f);
    Datetime d;
    d.qual = uint16_t(qual);
    // The value starts as NULL under the requested qualifier, so a NULL argument or a failed
    // conversion pushes a NULL DATETIME.
    d.dec = decNull;
    if (!f->isNull()) {
        if (int code = f->sto_Datetime(&d)) {
            conversionFailed(code);
            d.dec = decNull;
        }
    }
    op_pushVal_Datetime(&d);
    return 1;
}

int rts_mdy(int nargs) {
    builtinArgs(nargs, 3, "r_tov", 60);
    int16_t month, day, year;
    // MDY(month, day, year) pushes its arguments in that order, so year comes off first.
    op_popArg_short(year);
    op_popArg_short(day);
    op_popArg_short(month);
    int32_t out;
    mdyToDate(&out, month, day, year);
    op_pushVal_Date(out);
    return 1;
}

int rts_getDate(int nargs) {
    builtinArgs(nargs, 0, "r_tov", 64);
    static const char format[] = "ddd mmm dd yyyy";
    // The buffer is the format's size. For example, the 15 characters of the format plus the
    // terminator give 16 bytes, and dateToChar returns the length it wrote.
    char buf[sizeof format];
    int n = dateToChar(dateSysDate(), buf, sizeof buf, format, sizeof format - 1);
    stPushChars(buf, n);
    return 1;
}

int rts_date(int nargs) {
    builtinArgs(nargs, 1, "r_tov", 69);
    op_pushVal_Date(popDate());
    return 1;
}

int rts_day(int nargs) { return datePart(nargs, 70, dateDay); }
int rts_month(int nargs) { return datePart(nargs, 71, dateMonth); }
int rts_year(int nargs) { return datePart(nargs, 72, dateYear); }
int rts_weekday(int nargs) { return datePart(nargs, 73, dateWeekday); }

int rts_datetime(int nargs) {
    builtinArgs(nargs, 2, "r_tov", 75);
    int16_t qual;
    op_popArg_short(qual);
    char* text;
    op_popArg_CharP(text);
    Datetime d;
    d.qual = uint16_t(qual);
    if (int code = datetimeCvAsc(text, unsigned(strlen(text)), &d))
        conversionFailed(code);
    op_pushVal_Datetime(&d);
    return 1;
}

int rts_interval(int nargs) {
    builtinArgs(nargs, 2, "r_tov", 81);
    int16_t qual;
    op_popArg_short(qual);
    char* text;
    op_popArg_CharP(text);
    Interval v;
    v.qual = uint16_t(qual);
    if (int code = intervalCvAsc(text, unsigned(strlen(text)), &v))
        conversionFailed(code);
    op_pushVal_Interval(&v);
    return 1;
}

int rts_units(int nargs) {
    builtinArgs(nargs, 2, "r_tov", 87);
    int16_t qual;
    op_popArg_short(qual);
    Field* f;
    op_popArg_FieldP(f);
    Interval v;
    v.qual = uint16_t(qual);
    // The result starts as NULL, so a NULL count or one that does not convert pushes a NULL
    // interval.
    v.dec = decNull;
    decimal number;
    if (f->isNull()) {
        op_pushVal_Interval(&v);
        return 1;
    }
    if (int code = f->sto_decimal(&number)) {
        conversionFailed(code);
        op_pushVal_Interval(&v);
        return 1;
    }
    int status = 0;
    // intervalUnits reports its error through status, not through its result, which is pushed
    // either way.
    Interval* units = intervalUnits(&number, qual, &status);
    if (status)
        conversionFailed(status);
    op_pushVal_Interval(units);
    return 1;
}

// Date and time builtins: TIME, TODAY, CURRENT, EXTEND, MDY, DATE(),
// DAY, MONTH, YEAR, WEEKDAY, DATETIME and INTERVAL literals, UNITS, and
// today as "ddd mmm dd yyyy".
#pragma once

int rts_time(int nargs);
int rts_today(int nargs);
int rts_current(int nargs);
int rts_extend(int nargs);
int rts_mdy(int nargs);
int rts_getDate(int nargs);
int rts_date(int nargs);
int rts_day(int nargs);
int rts_month(int nargs);
int rts_year(int nargs);
int rts_weekday(int nargs);
int rts_datetime(int nargs);
int rts_interval(int nargs);
int rts_units(int nargs);

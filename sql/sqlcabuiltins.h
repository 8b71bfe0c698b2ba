// The SQLCA builtins: read and write each part of the SQL communication
// area through the back-end. 4GL positions count from 1; the back-end's
// from 0. None of them touches status.
#pragma once

int sql_F_getcode(int nargs);
int sql_F_geterrm(int nargs);
int sql_F_geterrp(int nargs);
int sql_F_geterrd(int nargs);
int sql_F_getwarn(int nargs);
int sql_F_getwarn2(int nargs);
int sql_F_getwarnall(int nargs);
int sql_F_setcode(int nargs);
int sql_F_seterrm(int nargs);
int sql_F_seterrp(int nargs);
int sql_F_seterrd(int nargs);
int sql_F_setwarn(int nargs);
int sql_F_setwarn2(int nargs);
int sql_F_setwarnall(int nargs);

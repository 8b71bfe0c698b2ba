// System builtins: program arguments, environment, error texts, ERR_QUIT
// and SLEEP.
#pragma once

int num_args(int nargs);
int arg_val(int nargs);
int tov_getenv(int nargs);
int err_get(int nargs);
int err_quit(int nargs);
int rts_sleep(int nargs);

// The text of message n formatted with the database interface's current
// message text, in a static buffer (overwritten by the next call).
const char* errGetMessage(int n);

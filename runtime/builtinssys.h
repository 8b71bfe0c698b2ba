// System builtins: program arguments, environment, error texts and
// ERR_QUIT.
#pragma once

int num_args(int nargs);
int arg_val(int nargs);
int tov_getenv(int nargs);
int err_get(int nargs);
int err_quit(int nargs);

// The text of message n formatted with the database interface's current
// message text, in a static buffer (overwritten by the next call).
const char* errGetMessage(int n);

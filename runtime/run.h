// RUN and EXIT PROGRAM: running other programs through the shell.
#pragma once

// Runs a command for RUN. Waiting: through "sh -c" as system() runs it,
// with TOVWINDOWID set to the front end's window id; returns the wait
// status (exit code n reads as n * 256), or -1 when no shell could be
// started. A signal that ends the program ends it while it waits.
// Without waiting: the command is started once through the shell named by
// SHELL (default "sh") as "shell -c command" in the background, with
// TOVWINDOWID=0, standard input from /dev/null and SIGINT/SIGQUIT ignored
// (as the shell treats a background command); returns 0, or -1 when it
// could not be started.
int tovRun(const char* command, int withoutWaiting);

// The screen's part of RUN and of error stops: release hands the screen
// (the terminal or the front end) to a child; showStop shows an error
// stop's message (its lines) on the graphical front end before the screen
// is closed, where it stays for the user to read. The start-up installs
// the front end's routines. Empty: nothing to hand or show.
struct RtsScreenOps {
    void (*release)();
    void (*showStop)(const char* text);
};
extern RtsScreenOps rtsScreenOps;

// The builtins RUN, RUN RETURNING, RUN WITHOUT WAITING and EXIT PROGRAM.
int rts_run(int nargs);
int rts_runReturning(int nargs);
int rts_runWithoutWaiting(int nargs);
int rts_exitProgram(int nargs);

// Signal handling of the runner: the default handlers that end the program,
// DEFER INTERRUPT and DEFER QUIT, and the interrupt of the graphical front
// end (SIGURG, SIGUSR1 and the signal of "tovrun.signalOOB").
//
// Handlers only set flags. A signal that ends the program is acted on by
// sigPoll(), which the interpreter calls between instructions and every
// blocking read calls when it is interrupted (EINTR): it runs rtsExit and
// ends the process with status 1. Handlers are installed without
// SA_RESTART, so a signal breaks a blocking read.
#pragma once

#include <csignal>

// The extra interrupt signal from "tovrun.signalOOB": 0 none, -1 trap every
// signal for diagnosis.
extern int sigUseOob;

// Interrupts received after DEFER INTERRUPT.
extern volatile sig_atomic_t intrCount;

// Installs the default handling; called once at start-up. SIGPIPE and
// SIGXFSZ are ignored (the failing write is reported instead). The
// foundation's loops that resume a broken call poll for a stop too
// (sigPollStop, which the start-up installs there).
void sigDefault();

// DEFER INTERRUPT: SIGINT, SIGURG, SIGUSR1 and the sigUseOob signal set
// int_flag from now on. DEFER QUIT: SIGQUIT sets quit_flag.
void sigDeferInterrupt();
void sigDeferQuit();

// Nonzero while a signal that ends the program waits to be acted on.
inline volatile sig_atomic_t sigStopPending = 0;

// Acts on a pending stop signal: rtsExit, then exit status 1. Returns when
// none is pending. Cheap enough to call between instructions.
void sigPollStop();
inline void sigPoll() {
    if (sigStopPending)
        sigPollStop();
}

// The front end's interrupt asks to discard pending front-end input; the
// reader of the front-end connection takes the request (1, and clears it)
// before it reads the next answer.
int sigTakeFlushRequest();

// The builtins DEFER QUIT and DEFER INTERRUPT.
int rts_deferQuit(int nargs);
int rts_deferInterrupt(int nargs);

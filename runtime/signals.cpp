#include "runtime/signals.h"

#include "runtime/dbenv.h"

#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "foundation/file.h"
#include "foundation/msg.h"
#include "foundation/res.h"
#include "runtime/builtins.h"
#include "runtime/init.h"
#include "runtime/status.h"

int sigUseOob = 0;
volatile sig_atomic_t intrCount = 0;

static volatile sig_atomic_t flushRequest = 0;

// Signals that the runner never catches with a returning handler: the
// synchronous faults would re-execute the faulting instruction for ever,
// SIGPIPE stays ignored and SIGCHLD keeps its default for the children of
// RUN and pipes (and SIGKILL and SIGSTOP cannot be caught).
static bool sigNeverTrapped(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGPIPE ||
           sig == SIGCHLD || sig == SIGKILL || sig == SIGSTOP;
}

static void sigInstall(int sig, void (*handler)(int)) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a signal breaks a blocking read
    sigaction(sig, &sa, nullptr);
}

// The "tovrun.signalOOB" signal, when it names one that may be caught.
static bool sigOobValid() {
    return sigUseOob > 0 && sigUseOob < NSIG && !sigNeverTrapped(sigUseOob);
}

// --- handlers: flags only --------------------------------------------------

static void onStop(int sig) { sigStopPending = sig; }

static void onDeferredInterrupt(int) {
    int saved = errno;
    int_flag = 1;
    intrCount = intrCount + 1;
    if (dbBackOps.interrupt)
        dbBackOps.interrupt();  // SQL interrupts on: cancel the statement
    errno = saved;
}

static void onDeferredOob(int sig) {
    onDeferredInterrupt(sig);
    flushRequest = 1;
}

static void onDeferredQuit(int) { quit_flag = 1; }

static void onTrace(int sig) {
    int saved = errno;
    char buf[40] = "Received signal is ";
    size_t n = std::strlen(buf);
    char digits[12];
    int k = 0;
    unsigned v = static_cast<unsigned>(sig);
    do {
        digits[k++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && k < 11);
    while (k > 0)
        buf[n++] = digits[--k];
    buf[n++] = '\n';
    ssize_t w = write(STDERR_FILENO, buf, n);
    (void)w;
    errno = saved;
}

// --- installation ------------------------------------------------------------

void sigDefault() {
    sigUseOob = Res::resGetNum("tovrun.signalOOB");
    sigInstall(SIGINT, onStop);
    sigInstall(SIGTERM, onStop);
    sigInstall(SIGQUIT, onStop);
    signal(SIGPIPE, SIG_IGN);
    // Past a file-size limit a write fails (and is reported) instead of
    // ending the program; children get the default back.
    signal(SIGXFSZ, SIG_IGN);
    sigInstall(SIGURG, onStop);
    sigInstall(SIGUSR1, onStop);
    if (sigOobValid())
        sigInstall(sigUseOob, onStop);
    if (sigUseOob == -1) {
        for (int sig = 1; sig < NSIG; sig++)
            if (!sigNeverTrapped(sig))
                sigInstall(sig, onTrace);
        static const char text[] = "Enable trapping of signals\n";
        ssize_t w = write(STDERR_FILENO, text, sizeof text - 1);
        (void)w;
    }
}

void sigDeferInterrupt() {
    sigInstall(SIGINT, onDeferredInterrupt);
    sigInstall(SIGURG, onDeferredOob);
    sigInstall(SIGUSR1, onDeferredOob);
    if (sigOobValid())
        sigInstall(sigUseOob, onDeferredOob);
}

void sigDeferQuit() { sigInstall(SIGQUIT, onDeferredQuit); }

void sigPollStop() {
    if (!sigStopPending)
        return;
    rtsExit();
    myExit(1);
}

int sigTakeFlushRequest() {
    if (!flushRequest)
        return 0;
    flushRequest = 0;
    return 1;
}

int rts_deferQuit(int nargs) {
    builtinArgs(nargs, 0, "r_flow", 188);
    sigDeferQuit();
    return 0;
}

int rts_deferInterrupt(int nargs) {
    builtinArgs(nargs, 0, "r_flow", 192);
    sigDeferInterrupt();
    return 0;
}

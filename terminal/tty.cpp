/*
 * Switches standard input between a raw mode and the normal settings saved by the first ttySetRaw,
 * which also notes whether standard output turns a newline into carriage return and newline, and
 * loads the termcap entry. Each switch sends the keypad string and flushes before the settings
 * change.
 */
#include "terminal/tty.h"

#include <termios.h>
#include <unistd.h>
#include <csignal>
#include <cstring>

#include "runtime/init.h"
#include "runtime/signals.h"
#include "terminal/screen.h"
#include "terminal/tcout.h"
#include "terminal/termcap.h"

int ttyRaw = 0;

namespace {

bool haveModes = false;  // the normal settings were read
bool isTty = false;      // standard input is a terminal
termios normalModes;
termios rawModes;
bool newlineReturns = true;

// Only records the signal; the ending is left to code that reads sigStopPending.
void onHangup(int sig) { sigStopPending = sig; }

}  // namespace

bool ttyNewlineReturns() { return newlineReturns; }

void ttyTakeOver() {
    static bool done = false;
    if (done)
        return;
    done = true;
    rtsAtExit(ttyRelease);
    struct sigaction old;
    // A hangup that is already ignored or handled keeps its disposition.
    if (sigaction(SIGHUP, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_handler = onHangup;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;  // no SA_RESTART: a hangup breaks the key read
        sigaction(SIGHUP, &sa, nullptr);
    }
}

void ttyRelease() { twExit(); }

void ttySetRaw() {
    if (ttyRaw)
        return;
    if (!haveModes) {
        haveModes = true;
        isTty = tcgetattr(STDIN_FILENO, &normalModes) == 0;
        if (isTty) {
            rawModes = normalModes;
            rawModes.c_iflag &= ~(INLCR | IGNCR | ICRNL | IXON);
            rawModes.c_oflag &= ~TABDLY;
            rawModes.c_lflag &= ~(ICANON | ECHO | IEXTEN);
            rawModes.c_cc[VMIN] = 1;
            rawModes.c_cc[VTIME] = 0;
        }
        termios out;
        if (tcgetattr(STDOUT_FILENO, &out) == 0)
            newlineReturns = (out.c_oflag & OPOST) && (out.c_oflag & ONLCR);
        tcInit();
    }
    ttyTakeOver();
    tcInitIn();
    tcFlush();
    if (isTty)
        tcsetattr(STDIN_FILENO, TCSADRAIN, &rawModes);
    ttyRaw = 1;
}

void ttySetNormal() {
    if (!ttyRaw)
        return;
    tcResetIn();
    tcFlush();
    if (isTty)
        tcsetattr(STDIN_FILENO, TCSADRAIN, &normalModes);
    ttyRaw = 0;
}

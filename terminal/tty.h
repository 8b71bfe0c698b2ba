// The terminal's modes: raw while keys are read and the screen is drawn,
// normal for line output, children and at the end. The terminal is file
// descriptor 0; its normal settings are read once and kept.
//
// Raw mode clears INLCR, IGNCR and ICRNL (input), the tab delays (output),
// ICANON and ECHO, and also IXON and IEXTEN, so that Control-S, Control-Q,
// Control-V and Control-O reach the program as keys; ISIG stays, so the
// interrupt and quit keys still raise signals. VMIN 1, VTIME 0.
#pragma once

// Message number of a failed terminal read: the terminal is gone. The
// system's error text comes first, then this message.
constexpr int TTY_ERR_READ = -1171;

// Enters raw mode (nothing when raw): the first time it also reads the
// normal settings and loads the termcap entry; each time it sends ks and
// flushes. Standard input that is no terminal is read as it is.
void ttySetRaw();
// Back to the normal settings (nothing when not raw): sends ke, flushes.
void ttySetNormal();
// 1 while in raw mode.
extern int ttyRaw;
// True when the output turns "\n" into "\r\n" (the tty's OPOST and ONLCR),
// so that a newline also returns the carriage.
bool ttyNewlineReturns();

// The terminal layer takes the terminal: on the first call the restore
// routine is registered for the runner's exit and a hangup ends the
// program through the runner's signal flags (unless hangups are ignored).
void ttyTakeOver();
// Restores the terminal (leaves screen mode and raw mode, twExit); called
// before a fatal message and at exit.
void ttyRelease();

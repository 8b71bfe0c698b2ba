/*
 * Turns twInkey results into 4GL key codes, retrying reads broken by a signal, redrawing on
 * request and mapping characters and terminal keys through their tables.
 */
#include "terminal/ttyinkey.h"

#include "runtime/signals.h"
#include "terminal/keys.h"
#include "terminal/keyval.h"
#include "terminal/screen.h"

const unsigned char* ttyCharTableIn = nullptr;
int ttyEndOfInput = 0;

int ttyInkey() {
    // Taken before the first read, so an interrupt during any retry is seen.
    int count = intrCount;
    ttyEndOfInput = 0;
    for (;;) {
        int k = twInkey();
        if (k < 0) {
            if (keyInterrupted && intrCount == count)
                continue;
            if (intrCount != count)
                return KC_INTERRUPT;
            // 1 only for a failure that was no signal break.
            ttyEndOfInput = keyInterrupted ? 0 : 1;
            return 0;
        }
        if (k == KC_REDRAW) {
            twRedraw();
            continue;
        }
        if (k == KC_DUMP) {
            twDump();
            return k;
        }
        if (k < 256)
            return k >= 32 && ttyCharTableIn ? ttyCharTableIn[k] : k;
        const KeyValEntry* e = KeyVal::findWndNum(k);
        return e ? e->tovNum : 0;
    }
}

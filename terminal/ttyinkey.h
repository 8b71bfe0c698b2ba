// The terminal half of key input: the next 4GL key code from the terminal
// (the front end's half reads answer lines instead).
#pragma once

// Translation of typed characters 32-255 (the front end's input table, set
// at start-up); null: none.
extern const unsigned char* ttyCharTableIn;

// Reads keys with twInkey: a read broken by a signal that changed nothing
// is repeated; an interrupt (the count of deferred interrupts changed)
// gives the interrupt key, another failure 0. Control-R redraws the screen
// and reads on; Control-P writes a screen dump and is returned. Characters
// go through ttyCharTableIn; terminal key codes become the 4GL code of
// their row in the key-name table, or 0.
int ttyInkey();
// 1 when the last 0 of ttyInkey came from an end of input (the next one
// ends the program: the terminal is gone).
extern int ttyEndOfInput;

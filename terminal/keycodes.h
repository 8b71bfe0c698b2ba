// The numbers of keys, defined once for the whole runner and the form
// compiler.
//
// Two families exist. 4GL key codes are what dialogs, ON KEY lists, OPTIONS
// and the front end work with: control keys 1-26, printable characters
// their ISO 8859-1 code, the named keys from 2000, function keys from 3000,
// internal actions from 4000. Terminal key codes are what the terminal's
// key decoder returns for a recognised key sequence: multiples of 0x100,
// so they never collide with a plain byte 0-255. The key-name table
// (terminal/keyval.h) ties the two together.
#pragma once

// --- 4GL key codes -------------------------------------------------------------

constexpr int KC_CONTROL_A = 1;  // Control-a .. Control-z are 1 .. 26
constexpr int KC_TAB = 9;
constexpr int KC_RETURN = 13;
constexpr int KC_DUMP = 16;    // Control-p: screen dump
constexpr int KC_REDRAW = 18;  // Control-r: redraw the screen
constexpr int KC_ESCAPE = 27;
constexpr int KC_SPACE = 32;

constexpr int KC_UP = 2000;
constexpr int KC_DOWN = 2001;
constexpr int KC_LEFT = 2002;
constexpr int KC_RIGHT = 2003;
constexpr int KC_NEXTPAGE = 2005;
constexpr int KC_PREVPAGE = 2006;
constexpr int KC_HELP = 2008;
constexpr int KC_INTERRUPT = 2011;
constexpr int KC_INSERT = 2014;
constexpr int KC_DELETE = 2015;
constexpr int KC_ACCEPT = 2016;
constexpr int KC_BACKSPACE = 2017;
constexpr int KC_AUTONEXT = 2018;
constexpr int KC_TASKFOCUSIN = 2019;

constexpr int KC_F1 = 3000;  // F1 .. F69 are 3000 .. 3068
constexpr int KC_FKEYS = 69;
constexpr int kcFunction(int n) { return KC_F1 + n - 1; }

constexpr int KC_NEXTOPTION = 4000;
constexpr int KC_NEXTFIELD = 4001;
constexpr int KC_MENUENTER = 4002;
constexpr int KC_FRONTDELETE = 4003;  // the front end's Delete key
constexpr int KC_ARRAYGOTO = 4004;
constexpr int KC_REMOTESOURCE = 4005;
constexpr int KC_BUFFER = 4007;  // the front end sends the field text

// --- terminal key codes ----------------------------------------------------------

constexpr int TK_CR = 0x2000;
constexpr int TK_LEFT = 0x2100;
constexpr int TK_RIGHT = 0x2200;
constexpr int TK_UP = 0x2300;
constexpr int TK_DOWN = 0x2400;
constexpr int TK_HOME = 0x2500;
constexpr int TK_HELP = 0x2600;
constexpr int TK_INSCHR = 0x2700;
constexpr int TK_INS = 0x2800;
constexpr int TK_DELCHR = 0x2900;
constexpr int TK_DEL = 0x2A00;
constexpr int TK_NEXT = 0x2B00;
constexpr int TK_PREV = 0x2C00;
constexpr int TK_TAB = 0x2D00;
constexpr int TK_REDRAW = 0x2E00;
constexpr int TK_TASK = 0x2F00;
constexpr int TK_END = 0x3000;
constexpr int TK_ESC = 0x3100;
constexpr int TK_ERASE = 0x3200;
constexpr int TK_BACKSPACE = 0x5A00;
// Function key n (1 .. 69): n * 0x100 up to 30, then (n + 20) * 0x100, which
// steps over the named keys 0x2000 .. 0x3200.
constexpr int tkFunction(int n) { return (n <= 30 ? n : n + 20) * 0x100; }

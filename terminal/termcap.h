// The terminal's capabilities and the terminal state as this layer last
// set it: the termcap entry of TERM is loaded once; attribute changes,
// cursor motions, line-drawing pieces and the few control actions become
// byte sequences on the output stream (terminal/tcout.h).
//
// A screen cell (shared with the screen image) is 32 bits: the character in
// bits 0-7, the colour number 1-7 in bits 8-10 (0 none), a line-graphics
// piece in bit 11, then reverse, underline, bold, blink and a second
// highlight in bits 12-16.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t CELL_CHAR = 0xFF;
constexpr uint32_t CELL_COLOR = 0x700;
constexpr uint32_t CELL_GRAPHIC = 0x800;
constexpr uint32_t CELL_REVERSE = 0x1000;
constexpr uint32_t CELL_UNDERLINE = 0x2000;
constexpr uint32_t CELL_BOLD = 0x4000;
constexpr uint32_t CELL_BLINK = 0x8000;
constexpr uint32_t CELL_HIGHLIGHT = 0x10000;
constexpr uint32_t CELL_FLAGS = 0x1F800;
constexpr uint32_t CELL_ATTR = 0x1FF00;
constexpr uint32_t CELL_BLANK = 32;

// The 4GL attribute word as cell bits: 0x8000 alone (none given) is 0;
// colour bits 0-2 go to 8-10; 0x08 blink, 0x10 reverse, 0x20 underline,
// 0x40 bold, 0x80 the second highlight.
uint32_t wndAttr(int attribute);

// Errors of the terminal start-up.
constexpr int TC_ERR_NOENTRY = -1170;  // no usable termcap entry for TERM

// The loaded capability strings (null when the entry lacks one and there
// is no default). Names are the termcap names; `down` is "do".
class TermCaps {
public:
    // The strings the layer sends on request.
    char *hp, *rp, *cm, *down, *cl, *bl, *me, *md, *so, *se, *ul, *ti, *te, *ks, *ke;
    char *ZA, *gb, *gt, *gs, *ge;
    // Cheaper motions and erasing that the refresh chooses from: cursor
    // left, right, up, carriage return, column and row address, the
    // parameterised moves, clear to end of line, erase and repeat
    // characters (RP: the character p1, p2 times, in the stack language);
    // the scrolling region and scrolling it up (forward) and down.
    char *le, *nd, *up, *cr, *ch, *cv, *LE, *RI, *UP, *DO, *ce, *ec, *RP;
    char *cs, *sf, *sr, *SF, *SR;
};
extern TermCaps tc;

// Flags of the entry.
extern int t_am, t_bs, t_xt, t_nt, t_xn, t_ms;
// 1 when the terminal works in UTF-8 (the codeset of the user's locale, read
// by tcInit whether or not the entry loads): a character above 127 goes out
// as its UTF-8 sequence and comes in as one (terminal/keys.h).
extern int t_utf8;
// The bytes of the character of a cell as the terminal is sent them, at
// out (room for 2); their count.
int tcCharBytes(unsigned char c, char* out);
// Size (from li and co; 25 and 80 by default, at most TC_MAXDIM) and tab
// width (8 by default).
constexpr int TC_MAXDIM = 1000;
extern int tPhylindim, tPhycoldim, t_it;

// Where the cursor is as this layer last put it (curX -1: not known, so
// the next motion is absolute), and the attribute in force: curColor the
// colour bits (0x700 of a cell), curFlags the other bits (0x1F800).
extern int curX, curY;
extern uint32_t curColor, curFlags;

// Line-drawing glyphs: upper-left, bottom-left, upper-right, bottom-right,
// horizontal, vertical, and the five junctions (top, bottom, left, right
// tees and the cross).
extern char ldul[2], ldbl[2], ldur[2], ldbr[2], ldho[2], ldve[2];
extern char lde[6];

// Loads the capabilities once: 0 (also when already loaded), or -1 when
// TERM is unset or has no entry, or the entry cannot address the cursor
// or clear the screen.
int tcInit();
// The glyph and size defaults (called by tcInit).
void tcSetdefaults();
// TERM as tcInit saw it ("" when unset).
const char* tcTermName();
// Forgets the loaded entry so that tcInit loads again (tests).
void tcUnload();

// Expands a capability string through the stack language with params (may
// be null) and writes it; null or empty writes nothing.
void putSeq(const char* text, const int* params);

void tcDoSetAttr(uint32_t colour, uint32_t flags);
void tcDoResetAttr();
// Absolute motion; nothing when already there.
void tcDoCursor(int y, int x);
// Cheap relative motion to (y, x) on the way to sending the wanted cells
// from x on; returns how many cells before x the caller must send again.
int tcGoNearToYX(int y, int x, const uint32_t* wanted);
// One line-drawing piece: 0 horizontal, 1 vertical, 2 upper-right, 3
// bottom-right, 4 bottom-left, 5 upper-left, 6-10 the junctions.
void tcDoGraphic(int piece);
// The bytes of a piece as tcDoGraphic sends them, and their count.
const char* tcGraphicBytes(int piece, int* len);

void tcDoInit();   // ti, ks, ZA reset
void tcDoReset();  // attributes off, ke, te
void tcInitIn();   // ks
void tcResetIn();  // ke
void tcDoBell();
void tcDoClear();
void tcDoUser(int n);  // 0 hp, 1 rp

// --- for the refresh ---------------------------------------------------------------

// The cell bits that the terminal can show: without ZA colours are not
// shown, so a cell's colour does not count as a change.
extern uint32_t tcAttrMask;
// Parameter-less strings expanded once at load ("" when absent): cursor
// left (le, or a backspace with bs), right, up, down, carriage return,
// clear to end of line.
class TcBytes {
public:
    std::string le, nd, up, down, cr, ce;
};
extern TcBytes tcBytes;

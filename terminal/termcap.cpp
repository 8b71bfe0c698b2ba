/*
 * Loads the termcap entry named by TERM once into tc, keeping each string it fetches alive in one
 * list until tcUnload, and caches expanded copies of the motion, attribute and glyph strings.
 * tcDoSetAttr and tcDoResetAttr compare a summary of what the terminal shows for the attribute in
 * curColor and curFlags against the new one, and send only the strings that change it. The motion
 * functions keep curX and curY in step with what they send. tcInit has to succeed before the
 * output functions, since they read tc and the cached bytes.
 */
#include "terminal/termcap.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "terminal/keys.h"
#include "terminal/tcout.h"
#include "terminal/tcread.h"
#include "terminal/tcseq.h"

TermCaps tc;
int t_am, t_bs, t_xt, t_nt, t_xn, t_ms;
int t_utf8 = 0;
int tPhylindim = 25, tPhycoldim = 80, t_it = 8;
int curX = -1, curY = 0;
uint32_t curColor = 0, curFlags = 0;
char ldul[2], ldbl[2], ldur[2], ldbr[2], ldho[2], ldve[2];
char lde[6];
uint32_t tcAttrMask = CELL_FLAGS;
TcBytes tcBytes;

int tcCharBytes(unsigned char c, char* out) {
    if (t_utf8)
        return utf8TermEncode(c, out);
    out[0] = static_cast<char>(c);
    return 1;
}

// Example: 0x53 has colour 3 and bits 0x10 and 0x40, giving 0x300 | CELL_REVERSE | CELL_BOLD; bits
// above 0xFF are not mapped, so 0x8000 beside other bits adds nothing.
uint32_t wndAttr(int attribute) {
    if (attribute == 0x8000)
        return 0;
    uint32_t cell = static_cast<uint32_t>(attribute & 7) << 8;
    if (attribute & 0x08)
        cell |= CELL_BLINK;
    if (attribute & 0x10)
        cell |= CELL_REVERSE;
    if (attribute & 0x20)
        cell |= CELL_UNDERLINE;
    if (attribute & 0x40)
        cell |= CELL_BOLD;
    if (attribute & 0x80)
        cell |= CELL_HIGHLIGHT;
    return cell;
}

namespace {

bool loaded = false;
std::string termName;

// Every string of the entry that the layer keeps; freed by tcUnload.
std::vector<std::unique_ptr<char[]>> owned;

// The capability strings by termcap name.
struct CapRow {
    const char* id;
    // Pointer to the TermCaps field, so tcInit fills every listed string in one loop by its id.
    char* TermCaps::*member;
};
const CapRow capRows[] = {
    {"hp", &TermCaps::hp}, {"rp", &TermCaps::rp}, {"cm", &TermCaps::cm}, {"do", &TermCaps::down},
    {"cl", &TermCaps::cl}, {"bl", &TermCaps::bl}, {"me", &TermCaps::me}, {"md", &TermCaps::md},
    {"so", &TermCaps::so}, {"se", &TermCaps::se}, {"ul", &TermCaps::ul}, {"ti", &TermCaps::ti},
    {"te", &TermCaps::te}, {"ks", &TermCaps::ks}, {"ke", &TermCaps::ke}, {"ZA", &TermCaps::ZA},
    {"gb", &TermCaps::gb}, {"gt", &TermCaps::gt}, {"gs", &TermCaps::gs}, {"ge", &TermCaps::ge},
    {"le", &TermCaps::le}, {"nd", &TermCaps::nd}, {"up", &TermCaps::up}, {"cr", &TermCaps::cr},
    {"ch", &TermCaps::ch}, {"cv", &TermCaps::cv}, {"LE", &TermCaps::LE}, {"RI", &TermCaps::RI},
    {"UP", &TermCaps::UP}, {"DO", &TermCaps::DO}, {"ce", &TermCaps::ce}, {"ec", &TermCaps::ec},
    {"RP", &TermCaps::RP}, {"cs", &TermCaps::cs}, {"sf", &TermCaps::sf}, {"sr", &TermCaps::sr},
    {"SF", &TermCaps::SF}, {"SR", &TermCaps::SR},
};

// Takes ownership of s, freed with delete[] when owned is cleared; a null result is passed through
// and not stored.
char* keep(char* s) {
    if (s)
        owned.emplace_back(s);
    return s;
}

char* keepCopy(const char* s) {
    char* c = new char[std::strlen(s) + 1];
    std::strcpy(c, s);
    return keep(c);
}

// The glyphs of the eleven pieces as sent.
std::string glyphBytes[11];

// Attribute strings expanded once (empty when absent).
std::string xMe, xSo, xSe, xUl, xMd, xGs, xGe, xZaZero;
bool meClearsGraphics = false;  // me also leaves the line-graphics set
bool zaClearsGraphics = false;

const int zeroList[10] = {};

// The ZA parameters of an attribute: p1 the colour (3 for bold and 6 for
// the second highlight without one), p2 reverse, p3 blink, p4 underline.
void zaParams(uint32_t colour, uint32_t flags, int* p) {
    std::memset(p, 0, 10 * sizeof(int));
    p[1] = static_cast<int>(colour >> 8);
    if (p[1] == 0)
        p[1] = flags & CELL_HIGHLIGHT ? 6 : flags & CELL_BOLD ? 3 : 0;
    p[2] = (flags & CELL_REVERSE) != 0;
    p[3] = (flags & CELL_BLINK) != 0;
    p[4] = (flags & CELL_UNDERLINE) != 0;
}

// What the terminal shows of an attribute, line graphics apart: with ZA
// its parameters; without, the strings so, ul and md that it needs.
enum { R_SO = 1, R_UL = 2, R_MD = 4 };
// Equal results look alike on the terminal, so switching between them sends nothing: with ZA, bold
// without colour packs like colour 3 and the graphics bit never counts; without ZA, bold and
// highlight both mean md, and a flag whose string is missing adds nothing.
uint32_t rendition(uint32_t colour, uint32_t flags) {
    if (tc.ZA) {
        int p[10];
        zaParams(colour, flags, p);
        return static_cast<uint32_t>(p[1] | p[2] << 3 | p[3] << 4 | p[4] << 5);
    }
    uint32_t r = 0;
    if ((flags & CELL_REVERSE) && tc.so)
        r |= R_SO;
    if ((flags & CELL_UNDERLINE) && tc.ul)
        r |= R_UL;
    if ((flags & (CELL_BOLD | CELL_HIGHLIGHT)) && tc.md)
        r |= R_MD;
    return r;
}

// gs is null when gb is too short (tcSetdefaults), so pieces then go out as plain characters
// without a mode switch.
bool graphicsOn(uint32_t flags) { return (flags & CELL_GRAPHIC) && tc.gs; }

void send(const std::string& s) {
    if (!s.empty())
        tPutStr(s.data(), static_cast<int>(s.size()));
}

std::string expandOnce(const char* cap) {
    char out[TC_SEQMAX];
    return std::string(out, tcExpand(cap, nullptr, out));
}

void sendRendition(uint32_t r) {
    if (r & R_SO)
        send(xSo);
    if (r & R_UL)
        send(xUl);
    if (r & R_MD)
        send(xMd);
}

// A backspace row always gets a backspace byte; a row with an empty termcap name gets no sequence.
void loadKeys() {
    for (KeyNames* k = keyDef; k->code != 0; k++) {
        if (k->code == TK_BACKSPACE) {
            k->sequence = "\b";
            continue;
        }
        k->sequence = k->termcap[0] ? keep(tcGetstr(k->termcap)) : nullptr;
    }
}

int dimension(int n, int def) { return n < 1 ? def : n > TC_MAXDIM ? TC_MAXDIM : n; }

}  // namespace

const char* tcTermName() { return termName.c_str(); }

void tcUnload() {
    loaded = false;
    tc = TermCaps();
    // Key sequences are cleared before owned is emptied, so no key row keeps pointing at a freed
    // string.
    for (KeyNames* k = keyDef; k->code != 0; k++)
        k->sequence = nullptr;
    owned.clear();
    tcBytes = TcBytes();
    curX = -1;
    curY = 0;
    curColor = curFlags = 0;
    tPhylindim = 25;
    tPhycoldim = 80;
    t_it = 8;
}

int tcInit() {
    if (loaded)
        return 0;
    t_utf8 = charsetLocaleIsUtf8() ? 1 : 0;
    const char* term = std::getenv("TERM");
    termName = term ? term : "";
    if (!term || !tcGetent(term))
        return -1;
    tc = TermCaps();
    owned.clear();
    for (const CapRow& c : capRows)
        tc.*c.member = keep(tcGetstr(c.id));
    // A terminal that cannot address the cursor or clear the screen
    // cannot show a screen image.
    if (!tc.cm || !tc.cl) {
        // Drops the strings already kept; loaded stays false, so a later call tries again.
        tc = TermCaps();
        owned.clear();
        return -1;
    }
    t_am = tcGetflag("am");
    t_bs = tcGetflag("bs");
    t_xt = tcGetflag("xt");
    t_nt = tcGetflag("nt");
    t_xn = tcGetflag("xn");
    t_ms = tcGetflag("ms");
    tPhylindim = dimension(tcGetnum("li"), 25);
    tPhycoldim = dimension(tcGetnum("co"), 80);
    // An absent or zero tab width becomes 8, which also keeps the divisions by t_it in
    // tcGoNearToYX away from zero.
    t_it = tcGetnum("it");
    if (t_it < 1)
        t_it = 8;
    if (!tc.down)
        tc.down = keepCopy("\n");
    if (!tc.bl)
        tc.bl = keepCopy("\a");
    if (!tc.cr)
        tc.cr = keepCopy("\r");
    // A backspace serves as left motion only with bs; otherwise le stays null and tcBytes.le
    // empty.
    if (!tc.le && t_bs)
        tc.le = keepCopy("\b");
    loadKeys();
    // Has to run before xGs and xGe are expanded: when gb is too short it clears gs and ge, so
    // both cache as empty.
    tcSetdefaults();

    tcBytes.le = expandOnce(tc.le);
    tcBytes.nd = expandOnce(tc.nd);
    tcBytes.up = expandOnce(tc.up);
    tcBytes.down = expandOnce(tc.down);
    tcBytes.cr = expandOnce(tc.cr);
    tcBytes.ce = expandOnce(tc.ce);
    xMe = expandOnce(tc.me);
    xSo = expandOnce(tc.so);
    xSe = expandOnce(tc.se);
    xUl = expandOnce(tc.ul);
    xMd = expandOnce(tc.md);
    xGs = expandOnce(tc.gs);
    xGe = expandOnce(tc.ge);
    // The reset string is ZA with all parameters 0; the persistent registers are saved and
    // restored around it so that expanding it at load leaves them unchanged.
    if (tc.ZA) {
        char out[TC_SEQMAX];
        tcStoreZARegs();
        xZaZero.assign(out, tcExpand(tc.ZA, zeroList, out));
        tcRestoreZARegs();
    } else {
        xZaZero.clear();
    }
    // When ge's bytes occur inside me or the ZA reset, that string already leaves the
    // line-graphics set, so the reset code sends no separate ge.
    meClearsGraphics = !xGe.empty() && xMe.find(xGe) != std::string::npos;
    zaClearsGraphics = !xGe.empty() && xZaZero.find(xGe) != std::string::npos;
    tcAttrMask = tc.ZA ? CELL_ATTR : CELL_FLAGS;
    curX = -1;
    curY = 0;
    curColor = curFlags = 0;
    loaded = true;
    return 0;
}

// Starts from + for corners and junctions, - and | for lines; gb's first six characters then
// replace upper-left, bottom-left, upper-right, bottom-right, horizontal and vertical, and gt's
// first five the junctions when gt is longer than four.
void tcSetdefaults() {
    const char* defaults = "++++-|";
    char* const glyphs[6] = {ldul, ldbl, ldur, ldbr, ldho, ldve};
    for (int i = 0; i < 6; i++) {
        glyphs[i][0] = defaults[i];
        glyphs[i][1] = '\0';
    }
    std::strcpy(lde, "+++++");
    if (tc.gb && std::strlen(tc.gb) >= 6) {
        for (int i = 0; i < 6; i++)
            glyphs[i][0] = tc.gb[i];
        if (tc.gt && std::strlen(tc.gt) > 4)
            std::memcpy(lde, tc.gt, 5);
    } else {
        tc.gs = tc.ge = nullptr;  // plain glyphs, no mode switch
    }
    if (tPhylindim == 0)
        tPhylindim = 25;
    if (tPhycoldim == 0)
        tPhycoldim = 80;
    // Orders the glyphs by the piece numbers of tcDoGraphic, so glyphBytes[i] is piece i.
    const char* pieces[6] = {ldho, ldve, ldur, ldbr, ldbl, ldul};
    for (int i = 0; i < 11; i++) {
        char one[2] = {i < 6 ? pieces[i][0] : lde[i - 6], '\0'};
        glyphBytes[i] = expandOnce(one);
    }
}

void putSeq(const char* text, const int* params) {
    if (!text || !*text)
        return;
    char out[TC_SEQMAX];
    int n = tcExpand(text, params, out);
    if (n > 0)
        tPutStr(out, n);
}

// With a non-plain rendition the ZA reset, else me, else se is sent; an attribute that is graphics
// alone sends only ge. ge follows unless the reset string already contained it.
void tcDoResetAttr() {
    if (curColor == 0 && curFlags == 0)
        return;
    bool graphics = graphicsOn(curFlags);
    if (rendition(curColor, curFlags) != 0) {
        if (tc.ZA) {
            send(xZaZero);
            graphics = graphics && !zaClearsGraphics;
        } else if (!xMe.empty()) {
            send(xMe);
            graphics = graphics && !meClearsGraphics;
        } else {
            send(xSe);
        }
    }
    if (graphics)
        send(xGe);
    curColor = curFlags = 0;
}

// Changes only what differs: line graphics on or off alone sends gs or ge;
// attributes that are only added are sent alone; otherwise everything is
// reset and the new attribute set. ZA sets the whole attribute in one
// string (it starts from nothing, like sgr), so it is sent alone.
void tcDoSetAttr(uint32_t colour, uint32_t flags) {
    // Without ZA the colour is dropped, so a change of colour alone returns at the next test
    // without output.
    colour &= CELL_COLOR;
    flags &= CELL_FLAGS;
    if (!tc.ZA)
        colour = 0;
    if (colour == curColor && flags == curFlags)
        return;
    if (colour == 0 && flags == 0) {
        tcDoResetAttr();
        return;
    }
    // Example without ZA: from reverse to reverse plus underline only ul is sent; from reverse
    // plus underline to underline alone, me (or se) is sent and then ul again.
    uint32_t was = rendition(curColor, curFlags), now = rendition(colour, flags);
    bool graphics = graphicsOn(curFlags);
    if (was != now) {
        if (tc.ZA) {
            int p[10];
            zaParams(colour, flags, p);
            putSeq(tc.ZA, p);
            graphics = graphics && !(now == 0 && zaClearsGraphics);
        } else if ((was & ~now) == 0) {
            sendRendition(now & ~was);
        } else {
            if (!xMe.empty()) {
                send(xMe);
                graphics = graphics && !meClearsGraphics;
            } else {
                send(xSe);
            }
            sendRendition(now);
        }
    }
    // Sends gs or ge only when the graphics state after the strings above differs from the one
    // wanted; se leaves that state as it was.
    if (graphics != graphicsOn(flags))
        send(graphicsOn(flags) ? xGs : xGe);
    curColor = colour;
    curFlags = flags;
}

void tcDoCursor(int y, int x) {
    if (y == curY && x == curX)
        return;
    // Without ms attributes go off before any motion; curColor and curFlags become 0, so the next
    // tcDoSetAttr sends the attribute again.
    if (!t_ms)
        tcDoResetAttr();
    curY = y;
    curX = x;
    char out[TC_SEQMAX];
    int n = tcGoto(tc.cm, y, x, out);
    if (n > 0)
        tPutStr(out, n);
}

// Loops so that a step down one row can be followed by the same-row cases; the result counts the
// cells from where the cursor was left up to x.
int tcGoNearToYX(int y, int x, const uint32_t* wanted) {
    for (;;) {
        if (curX < 0) {  // where the cursor is is not known: absolute
            tcDoCursor(y, x);
            return 0;
        }
        if (y == curY && x == curX)
            return 0;
        if (y == curY && x == 0) {
            if (!t_ms)
                tcDoResetAttr();
            tPutStr("\r", 1);
            curX = 0;
            return 0;
        }
        // Example with t_it 8, curX 3, x 20: q1 0, q2 2, tabs 2, c 16, so two tabs reach column 16
        // and 4 is returned for cells 16-19.
        if (y == curY && x > curX) {
            int q1 = curX / t_it, q2 = (x - 1) / t_it;
            if (q1 >= q2 || t_nt)
                return x - curX;
            int tabs = x % t_it ? x / t_it - q1 : q2 - q1;
            int c = curX + tabs * t_it - (curX + tabs * t_it) % t_it;
            if (t_xt) {
                // Destructive tabs: only over blanks. The cells passed over
                // lie before the target, where the caller's image does not
                // reach; the wanted cells from the target on are checked.
                for (int i = 0; i < x - c && wanted; i++)
                    if ((wanted[i] & CELL_CHAR) != CELL_BLANK)
                        return x - curX;
            }
            if (!t_ms)
                tcDoResetAttr();
            for (int i = 0; i < tabs; i++)
                tPutStr("\t", 1);
            curX = c;
            return x - c;
        }
        // Down and a carriage return put the cursor at column 0 of the next row; the next pass
        // then returns x, so the caller writes the first x cells.
        if (y == curY + 1 && x < t_it) {
            if (!t_ms)
                tcDoResetAttr();
            putSeq(tc.down, nullptr);
            tPutStr("\r", 1);
            curY++;
            curX = 0;
            continue;
        }
        // Anything else, including moves up or left within the row, is an absolute cm motion.
        tcDoCursor(y, x);
        return 0;
    }
}

const char* tcGraphicBytes(int piece, int* len) {
    if (piece < 0 || piece > 10) {
        *len = 0;
        return "";
    }
    *len = static_cast<int>(glyphBytes[piece].size());
    return glyphBytes[piece].data();
}

void tcDoGraphic(int piece) {
    int n;
    const char* b = tcGraphicBytes(piece, &n);
    if (n > 0)
        tPutStr(b, n);
}

// ZA with all parameters 0 resets the attribute after ti and ks; with the cursor position unknown
// the next motion is absolute.
void tcDoInit() {
    putSeq(tc.ti, nullptr);
    putSeq(tc.ks, nullptr);
    if (tc.ZA)
        putSeq(tc.ZA, zeroList);
    curColor = curFlags = 0;
    curX = -1;
}

void tcDoReset() {
    tcDoResetAttr();
    putSeq(tc.ke, nullptr);
    putSeq(tc.te, nullptr);
    curX = -1;
}

void tcInitIn() { putSeq(tc.ks, nullptr); }
void tcResetIn() { putSeq(tc.ke, nullptr); }
void tcDoBell() { putSeq(tc.bl, nullptr); }

void tcDoClear() {
    // A clear fills with the current background on many terminals.
    if (rendition(curColor, curFlags) != 0)
        tcDoResetAttr();
    putSeq(tc.cl, nullptr);
    // The cursor is taken to be at the top-left after cl.
    curX = curY = 0;
}

void tcDoUser(int n) {
    if (n == 0)
        putSeq(tc.hp, nullptr);
    else if (n == 1)
        putSeq(tc.rp, nullptr);
}

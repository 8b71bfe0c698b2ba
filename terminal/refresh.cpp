// The diff refresh: row by row, the runs of cells that differ between the
// shown and the wanted image are sent, each reached by the cheapest motion
// the entry offers, with runs of one repeated cell sent by the entry's
// repeat string, blank runs erased and blank row ends cleared when that
// is shorter. The attribute in force is tracked (terminal/termcap.cpp), so
// nothing is sent twice; all goes out in one write at the end.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "terminal/screen.h"
#include "terminal/tcout.h"
#include "terminal/tcseq.h"
#include "terminal/termcap.h"
#include "terminal/tty.h"

namespace {

constexpr int INF = 1 << 28;

char scratch[TC_SEQMAX];

// Bytes of a motion string for one value (INF when the entry lacks it).
int len1(const char* cap, int v) { return cap ? tcGoto(cap, v, 0, scratch) : INF; }

void send1(const char* cap, int v) {
    int n = tcGoto(cap, v, 0, scratch);
    tPutStr(scratch, n);
}

void sendTimes(const std::string& s, int n) {
    for (int i = 0; i < n; i++)
        tPutStr(s.data(), static_cast<int>(s.size()));
}

// Line-graphics piece of a cell's character, or -1 for a plain character.
int pieceOf(uint32_t c) {
    switch (c & CELL_CHAR) {
        case '-':
        case 0:
            return 0;
        case 'I':
            return 1;
        case 'D':
            return 2;
        case 'E':
            return 3;
        case 'F':
            return 4;
        case 'G':
            return 5;
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
            return 6 + static_cast<int>((c & CELL_CHAR) - '1');
        default:
            return -1;
    }
}

uint32_t curAttr() { return curColor | curFlags; }

// Bytes of one cell written with the attribute in force.
inline void putCell(uint32_t c) {
    if (curFlags & CELL_GRAPHIC) {
        int p = pieceOf(c);
        if (p >= 0) {
            int n;
            const char* b = tcGraphicBytes(p, &n);
            tPutStr(b, n);
            return;
        }
    }
    unsigned char ch = static_cast<unsigned char>(c & CELL_CHAR);
    if (ch < 0x80) {
        tPutChar(static_cast<char>(ch));
        return;
    }
    char b[2];
    tPutStr(b, tcCharBytes(ch, b));
}

inline int cellCost(uint32_t c) {
    if (curFlags & CELL_GRAPHIC) {
        int p = pieceOf(c);
        if (p >= 0) {
            int n;
            tcGraphicBytes(p, &n);
            return n;
        }
    }
    // On a UTF-8 terminal a character above 127 takes two bytes (a C1
    // control, sent as one "?", counts two as well: the repeat string
    // takes its character as one byte and must not be used for them).
    return (c & CELL_CHAR) >= 0x80 && t_utf8 ? 2 : 1;
}

inline void setAttr(uint32_t c) {
    if ((c & tcAttrMask) != curAttr())
        tcDoSetAttr(c & CELL_COLOR, c & CELL_FLAGS);
}

// Cost of writing the shown cells [from, to) of a row again to move over
// them, or INF when one of them needs another attribute.
int rewriteCost(const uint32_t* shown, int from, int to) {
    int cost = 0;
    uint32_t attr = curAttr();
    for (int i = from; i < to; i++) {
        if ((shown[i] & tcAttrMask) != attr)
            return INF;
        cost += cellCost(shown[i]);
    }
    return cost;
}

// Ways to move along the row.
enum HKind { H_NONE, H_LEFT, H_LE, H_CH, H_REWRITE, H_RIGHT, H_RI, H_CR_REWRITE, H_CR_RIGHT };

class HMove {
public:
    int cost = INF;
    HKind kind = H_NONE;
    void offer(int c, HKind k) {
        if (c < cost) {
            cost = c;
            kind = k;
        }
    }
};

// From column c0 forward to x, without a carriage return.
void forward(HMove& m, const uint32_t* shown, int c0, int x, HKind rewrite, HKind right,
             int extra) {
    int n = x - c0;
    m.offer(extra + rewriteCost(shown, c0, x), rewrite);
    if (!tcBytes.nd.empty())
        m.offer(extra + n * static_cast<int>(tcBytes.nd.size()), right);
}

HMove horizontal(const uint32_t* shown, int c0, int x) {
    HMove m;
    if (c0 == x) {
        m.offer(0, H_NONE);
        return m;
    }
    if (x < c0) {
        if (!tcBytes.le.empty())
            m.offer((c0 - x) * static_cast<int>(tcBytes.le.size()), H_LEFT);
        if (tc.LE)
            m.offer(len1(tc.LE, c0 - x), H_LE);
        int cr = static_cast<int>(tcBytes.cr.size());
        if (x == 0)
            m.offer(cr, H_CR_REWRITE);
        else if (m.cost > cr)
            forward(m, shown, 0, x, H_CR_REWRITE, H_CR_RIGHT, cr);
    } else {
        forward(m, shown, c0, x, H_REWRITE, H_RIGHT, 0);
        if (m.cost > 3 && tc.RI)
            m.offer(len1(tc.RI, x - c0), H_RI);
    }
    if (m.cost > 3 && tc.ch)
        m.offer(len1(tc.ch, x), H_CH);
    return m;
}

void sendHorizontal(const HMove& m, const uint32_t* shown, int c0, int x) {
    switch (m.kind) {
        case H_NONE:
            break;
        case H_LEFT:
            sendTimes(tcBytes.le, c0 - x);
            break;
        case H_LE:
            send1(tc.LE, c0 - x);
            break;
        case H_CH:
            send1(tc.ch, x);
            break;
        case H_REWRITE:
            for (int i = c0; i < x; i++)
                putCell(shown[i]);
            break;
        case H_RIGHT:
            sendTimes(tcBytes.nd, x - c0);
            break;
        case H_RI:
            send1(tc.RI, x - c0);
            break;
        case H_CR_REWRITE:
            tPutStr(tcBytes.cr.data(), static_cast<int>(tcBytes.cr.size()));
            for (int i = 0; i < x; i++)
                putCell(shown[i]);
            break;
        case H_CR_RIGHT:
            tPutStr(tcBytes.cr.data(), static_cast<int>(tcBytes.cr.size()));
            sendTimes(tcBytes.nd, x);
            break;
    }
}

// Ways to change the row.
enum VKind { V_NONE, V_DOWN, V_DO, V_UP, V_UPP, V_CV };

// Moves the cursor to (y, x) by the cheapest way: an absolute address, or
// a vertical move (lines down or up, parameterised or a row address)
// followed by a horizontal one (backspaces, moves right, a column address,
// a carriage return, or the shown cells written again).
void moveTo(TaskWindow& shown, int y, int x) {
    if (y == curY && x == curX)
        return;
    if (!t_ms)
        tcDoResetAttr();  // moving in an attribute is not safe here
    int absCost = tcGoto(tc.cm, y, x, scratch);
    int best = absCost;
    VKind bestV = V_NONE;
    HMove bestH;
    bool absolute = true;
    if (curX >= 0) {
        const uint32_t* row = shown.row(y);
        auto tryV = [&](VKind v, int cost, int col) {
            if (cost >= best)
                return;
            HMove h = horizontal(row, col, x);
            if (cost + h.cost < best) {
                best = cost + h.cost;
                bestV = v;
                bestH = h;
                absolute = false;
            }
        };
        int dy = y - curY;
        bool nlReturns = tcBytes.down == "\n" && ttyNewlineReturns();
        if (dy == 0) {
            tryV(V_NONE, 0, curX);
        } else if (dy > 0) {
            if (!tcBytes.down.empty())
                tryV(V_DOWN, dy * static_cast<int>(tcBytes.down.size()), nlReturns ? 0 : curX);
            if (tc.DO)
                tryV(V_DO, len1(tc.DO, dy), curX);
        } else {
            if (!tcBytes.up.empty())
                tryV(V_UP, -dy * static_cast<int>(tcBytes.up.size()), curX);
            if (tc.UP)
                tryV(V_UPP, len1(tc.UP, -dy), curX);
        }
        if (dy != 0 && tc.cv)
            tryV(V_CV, len1(tc.cv, y), curX);
    }
    if (absolute) {
        tcGoto(tc.cm, y, x, scratch);
        tPutStr(scratch, absCost);
    } else {
        int col = curX;
        int dy = y - curY;
        switch (bestV) {
            case V_NONE:
                break;
            case V_DOWN:
                sendTimes(tcBytes.down, dy);
                if (tcBytes.down == "\n" && ttyNewlineReturns())
                    col = 0;
                break;
            case V_DO:
                send1(tc.DO, dy);
                break;
            case V_UP:
                sendTimes(tcBytes.up, -dy);
                break;
            case V_UPP:
                send1(tc.UP, -dy);
                break;
            case V_CV:
                send1(tc.cv, y);
                break;
        }
        sendHorizontal(bestH, shown.row(y), col, x);
    }
    curY = y;
    curX = x;
}

// After a cell in the last column the cursor may have wrapped or wait to
// wrap (automatic margins, xn): its place is then not known.
void advance(int n) {
    curX += n;
    if (curX >= tPhycoldim)
        curX = t_am ? -1 : tPhycoldim - 1;
}

// Sends the wanted cells [a, b) of row y from the cursor at a.
void sendRun(TaskWindow& shown, const uint32_t* want, int y, int a, int b) {
    uint32_t* show = shown.row(y);
    int i = a;
    while (i < b) {
        uint32_t c = want[i];
        int j = i + 1;
        while (j < b && want[j] == c)
            j++;
        int k = j - i;
        setAttr(c);
        if (k >= 4) {
            int one = cellCost(c);
            // Blanks erased in place, the cursor moved past them after.
            if (c == CELL_BLANK && tc.ec && curAttr() == 0 && j < b) {
                int cost = len1(tc.ec, k);
                if (cost < k) {
                    int move = std::min(len1(tc.RI, k), len1(tc.ch, j));
                    if (!tcBytes.nd.empty())
                        move = std::min(move, k * static_cast<int>(tcBytes.nd.size()));
                    if (cost + move < k) {
                        send1(tc.ec, k);
                        std::fill(show + i, show + j, CELL_BLANK);
                        moveTo(shown, y, j);
                        i = j;
                        continue;
                    }
                }
            }
            // One cell repeated.
            if (tc.RP && one == 1) {
                int p[10] = {};
                int piece = (curFlags & CELL_GRAPHIC) ? pieceOf(c) : -1;
                int n;
                p[1] = piece >= 0 ? static_cast<unsigned char>(*tcGraphicBytes(piece, &n))
                                  : static_cast<int>(c & CELL_CHAR);
                p[2] = k;
                int len = tcExpand(tc.RP, p, scratch);
                if (len < k) {
                    tPutStr(scratch, len);
                    std::fill(show + i, show + j, c);
                    advance(k);
                    i = j;
                    continue;
                }
            }
        }
        for (; i < j; i++) {
            putCell(c);
            show[i] = c;
        }
        advance(k);
    }
}

// --- scrolling ---------------------------------------------------------------------

uint64_t rowHash(const uint32_t* r, int n) {
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < n; i++)
        h = (h ^ r[i]) * 1099511628211ull;
    return h;
}

int rowDiff(const uint32_t* a, const uint32_t* b, int n) {
    int d = 0;
    for (int i = 0; i < n; i++)
        d += a[i] != b[i];
    return d;
}

int rowInk(const uint32_t* r, int n) {
    int d = 0;
    for (int i = 0; i < n; i++)
        d += r[i] != CELL_BLANK;
    return d;
}

int len2(const char* cap, int a, int b) { return cap ? tcGoto(cap, a, b, scratch) : INF; }

// Bytes of scrolling [top, bottom] by d rows (d > 0 up, d < 0 down), or
// INF when the entry cannot.
int scrollCost(int top, int bottom, int d) {
    if (!tc.cs)
        return INF;
    int n = d > 0 ? d : -d;
    const char* one = d > 0 ? tc.sf : tc.sr;
    const char* many = d > 0 ? tc.SF : tc.SR;
    int by = std::min(one ? n * len1(one, 0) + len2(tc.cm, d > 0 ? bottom : top, 0) : INF,
                      len1(many, n));
    if (by >= INF)
        return INF;
    return len2(tc.cs, top, bottom) + by + len2(tc.cs, 0, tPhylindim - 1);
}

// Scrolls the terminal's rows [top, bottom] by d and the shown image with
// them; rows that come in are blank. The cursor is not known after.
void scrollRegion(TaskWindow& shown, int top, int bottom, int d) {
    if (curColor != 0 || (curFlags & ~CELL_GRAPHIC) != 0)
        tcDoResetAttr();  // rows come in with the current background
    int n = d > 0 ? d : -d;
    tcGoto(tc.cs, top, bottom, scratch);
    tPutStr(scratch, len2(tc.cs, top, bottom));
    const char* one = d > 0 ? tc.sf : tc.sr;
    const char* many = d > 0 ? tc.SF : tc.SR;
    int byOne = one ? n * len1(one, 0) + len2(tc.cm, d > 0 ? bottom : top, 0) : INF;
    if (byOne <= len1(many, n)) {
        tPutStr(scratch, tcGoto(tc.cm, d > 0 ? bottom : top, 0, scratch));
        for (int i = 0; i < n; i++)
            tPutStr(scratch, tcGoto(one, 0, 0, scratch));
    } else {
        send1(many, n);
    }
    tPutStr(scratch, tcGoto(tc.cs, 0, tPhylindim - 1, scratch));
    curX = -1;
    int cols = shown.columns;
    size_t rowBytes = static_cast<size_t>(cols) * sizeof(uint32_t);
    if (d > 0) {
        std::memmove(shown.row(top), shown.row(top + n), rowBytes * (bottom - top + 1 - n));
        for (int y = bottom - n + 1; y <= bottom; y++)
            std::fill(shown.row(y), shown.row(y) + cols, CELL_BLANK);
    } else {
        std::memmove(shown.row(top + n), shown.row(top), rowBytes * (bottom - top + 1 - n));
        for (int y = top; y < top + n; y++)
            std::fill(shown.row(y), shown.row(y) + cols, CELL_BLANK);
    }
}

// Whole rows that moved up or down together are moved by scrolling a
// region of the terminal when that costs less than sending them again:
// a changed, non-blank wanted row found once among the shown rows anchors
// a move, which takes in the neighbouring rows that moved alike.
void scrollMoves(TaskWindow& shown, const TaskWindow& wanted) {
    int lines = shown.lines, cols = shown.columns;
    if (!tc.cs || !tc.cm || lines < 3)
        return;
    size_t rowBytes = static_cast<size_t>(cols) * sizeof(uint32_t);
    int changed = 0;
    for (int y = 0; y < lines && changed < 2; y++)
        changed += std::memcmp(shown.row(y), wanted.row(y), rowBytes) != 0;
    if (changed < 2)
        return;
    std::vector<uint64_t> hs(lines), hw(lines);
    for (int y = 0; y < lines; y++) {
        hs[y] = rowHash(shown.row(y), cols);
        hw[y] = rowHash(wanted.row(y), cols);
    }
    for (int attempt = 0; attempt < 4; attempt++) {
        int bestGain = 0, bestTop = 0, bestBottom = 0, bestD = 0;
        for (int y = 0; y < lines; y++) {
            if (hs[y] == hw[y] || rowInk(wanted.row(y), cols) == 0)
                continue;
            int from = -1, found = 0;
            for (int z = 0; z < lines; z++)
                if (hs[z] == hw[y] && found++ == 0)
                    from = z;
            if (found != 1 || from == y)
                continue;
            int d = from - y;
            int a = y, b = y;  // wanted rows a..b come from shown rows a+d..b+d
            while (a - 1 >= 0 && a - 1 + d >= 0 && hw[a - 1] == hs[a - 1 + d] &&
                   hs[a - 1] != hw[a - 1])
                a--;
            while (b + 1 < lines && b + 1 + d < lines && hw[b + 1] == hs[b + 1 + d] &&
                   hs[b + 1] != hw[b + 1])
                b++;
            int top = d > 0 ? a : a + d, bottom = d > 0 ? b + d : b;
            int gain = 0;
            for (int r = a; r <= b; r++)
                gain += rowDiff(shown.row(r), wanted.row(r), cols);
            // Rows that come in blank must be sent again.
            int inFrom = d > 0 ? b + 1 : top, inTo = d > 0 ? bottom : a - 1;
            for (int r = inFrom; r <= inTo; r++)
                gain -= rowInk(wanted.row(r), cols) - rowDiff(shown.row(r), wanted.row(r), cols);
            gain -= scrollCost(top, bottom, d);
            if (gain > bestGain) {
                bestGain = gain;
                bestTop = top;
                bestBottom = bottom;
                bestD = d;
            }
            y = b;
        }
        if (bestGain <= 0)
            return;
        scrollRegion(shown, bestTop, bestBottom, bestD);
        for (int y = bestTop; y <= bestBottom; y++)
            hs[y] = rowHash(shown.row(y), cols);
    }
}

// The end of the run of changed cells from x. A run that ends inside a
// stretch of one repeated wanted cell goes on over the stretch's equal
// cells when more changed ones follow in it, so that the stretch can go
// out as one repeat.
int runEnd(const uint32_t* s, const uint32_t* w, int x, int end) {
    for (;;) {
        while (x < end && s[x] != w[x])
            x++;
        if (x == end || x == 0 || w[x] != w[x - 1])
            return x;
        int last = -1;
        for (int i = x; i < end && w[i] == w[x - 1]; i++)
            if (s[i] != w[i])
                last = i;
        if (last < 0)
            return x;
        x = last + 1;
    }
}

}  // namespace

void tMoveTo(TaskWindow& shown, int y, int x) { moveTo(shown, y, x); }

void tRefresh(TaskWindow& shown, const TaskWindow& wanted) {
    int lines = std::min(shown.lines, wanted.lines);
    int cols = std::min(shown.columns, wanted.columns);
    if (shown.lines == wanted.lines && shown.columns == wanted.columns)
        scrollMoves(shown, wanted);
    for (int y = 0; y < lines; y++) {
        uint32_t* s = shown.row(y);
        const uint32_t* w = wanted.row(y);
        int end = y == lines - 1 ? cols - 1 : cols;  // the last cell of the screen never
        if (std::memcmp(s, w, static_cast<size_t>(end) * sizeof *s) == 0)
            continue;
        int blankFrom = cols;  // the wanted row is blank from here on
        while (blankFrom > 0 && w[blankFrom - 1] == CELL_BLANK)
            blankFrom--;
        int x = 0;
        while (x < end) {
            while (x < end && s[x] == w[x])
                x++;
            if (x == end)
                break;
            int start = x;
            x = runEnd(s, w, x, end);
            if (start >= blankFrom && !tcBytes.ce.empty()) {
                int changed = 0;
                for (int i = start; i < cols; i++)
                    changed += s[i] != CELL_BLANK;
                int cost = static_cast<int>(tcBytes.ce.size()) + (curAttr() != 0 ? 4 : 0);
                if (cost < changed) {
                    moveTo(shown, y, start);
                    if (curColor != 0 || (curFlags & ~CELL_GRAPHIC) != 0)
                        tcDoResetAttr();
                    tPutStr(tcBytes.ce.data(), static_cast<int>(tcBytes.ce.size()));
                    std::fill(s + start, s + cols, CELL_BLANK);
                    break;
                }
            }
            moveTo(shown, y, start);
            sendRun(shown, w, y, start, x);
        }
    }
    tcFlush();
}

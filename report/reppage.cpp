#include "report/reppage.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/msg.h"
#include "frontend/ui.h"
#include "pcode/runner.h"
#include "report/report.h"
#include "report/repstack.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/errors.h"
#include "runtime/stack.h"
#include "runtime/status.h"
#include "sql/sqlback.h"
#include "values/convert.h"

const char repAsciiNul[5] = "\\0x0";

namespace {

// COLUMN beyond this is taken as this (a line of a report is not megabytes
// wide; the bound keeps a wild value from exhausting memory).
constexpr int COLUMN_MAX = 1 << 16;
// PRINT FILE ends a line after this many bytes even without a newline.
constexpr size_t PRINT_FILE_LINE_MAX = 1 << 20;

// The report viewer's page: ARRAY[100] OF VARCHAR(256), one per process.
constexpr int VIEWER_LINES = 100;
constexpr int VIEWER_WIDTH = 256;
const FieldType viewerLineType = {TY_VARCHAR, VIEWER_WIDTH + 1, 0, nullptr, nullptr};
const FieldType viewerPageType = {TY_ARRAY, VIEWER_LINES*(VIEWER_WIDTH + 1), VIEWER_LINES,
                                  &viewerLineType, nullptr};
char viewerStore[VIEWER_LINES * (VIEWER_WIDTH + 1)];
Field viewerPage = {viewerStore, &viewerPageType};

// The report the page statements address.
Report& current(int line) {
    if (!cReport)
        msgInternalError("r_report", line);
    return *cReport;
}

// Drops what a library function of the viewer left on the stack.
void dropResults(int n) { stDecr(n); }

}  // namespace

// --- the line buffer ---------------------------------------------------------

PrintBuffer::PrintBuffer() : Concat(0, 0) {}

void PrintBuffer::clear() {
    ccInit();
    nulAt.clear();
}

int PrintBuffer::lineStart() const {
    const void* nl = length > 0 ? memrchr(buffer, '\n', static_cast<size_t>(length)) : nullptr;
    return nl ? static_cast<int>(static_cast<const char*>(nl) - buffer) + 1 : 0;
}

void PrintBuffer::append(const Field* value) {
    int t = value->type->type;
    if (t == TY_Column) {
        int column = static_cast<int>(fieldLoad<int32_t>(value->data));
        column = column > COLUMN_MAX ? COLUMN_MAX : column;
        setSize(lineStart() + column + 1);
        setColumn(column);
        return;
    }
    if (t == TY_INTEGER || t == TY_SMALLINT) {
        // The display form of the two integer types (right-aligned in 11
        // and 6 characters, blanks for NULL), written directly: PRINT of
        // numbers is the bulk of a report.
        int width = t == TY_INTEGER ? 11 : 6;
        int32_t v =
            t == TY_INTEGER ? fieldLoad<int32_t>(value->data) : fieldLoad<int16_t>(value->data);
        bool null = t == TY_INTEGER ? v == NULL_INTEGER : v == NULL_SMALLINT;
        if (length + width + 1 > capacity)
            setSize(length + width + 1);
        char* end = buffer + length + width;
        char* p = end;
        if (!null) {
            uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
            do
                *--p = static_cast<char>('0' + magnitude % 10);
            while (magnitude /= 10);
            if (v < 0)
                *--p = '-';
        }
        blankFill(buffer + length, static_cast<int>(p - (buffer + length)));
        length += width;
        buffer[length] = 0;
        return;
    }
    // ASCII 0 itself (not a text that happens to read "\0x0") becomes a byte
    // 0 in a file.
    if (t == TY_cChar && value->data == repAsciiNul)
        nulAt.push_back(length);
    ccConcat(value);
}

void PrintBuffer::appendText(const char* text, int n) {
    std::string piece(text, static_cast<size_t>(n > 0 ? n : 0));
    ccConcat(piece.c_str());
}

// --- writing lines -----------------------------------------------------------

namespace {

// Stores line n (1-based on the page) into the viewer's page; a page longer
// than the array is shown in parts of 100 lines.
void viewerLine(Report& r, int n, const char* text, size_t len) {
    while (n - r.viewerBase > VIEWER_LINES) {
        r.viewerShow(VIEWER_LINES);
        r.viewerBase += VIEWER_LINES;
    }
    int i = n - r.viewerBase - 1;
    if (i < 0)
        return;
    Field element;
    viewerPage.doSubArr(i, element);
    stoVChar(element.data, VIEWER_WIDTH + 1, text,
             static_cast<int>(len > VIEWER_WIDTH ? VIEWER_WIDTH : len));
}

}  // namespace

// One output line: text[from, to) after the left margin, and a newline
// when asked; on the screen ASCII 0 shows as its four characters, in a
// file it is a byte 0. The line goes out in one write.
static void writePart(Report& r, const char* text, size_t from, size_t to,
                      const std::vector<int>& nulAt, bool newline) {
    switch (r.dest) {
        case DEST_VIEWER:
            viewerLine(r, r.lineNo + 1, text + from, to - from);
            return;
        case DEST_FRONTEND:
            r.giReport(GiCmd::ReportRow, std::string(text + from, to - from).c_str());
            return;
        default:
            break;
    }
    std::string& out = r.scratch;
    out.assign(static_cast<size_t>(r.leftMargin > 0 ? r.leftMargin : 0), ' ');
    size_t at = from;
    if (r.dest != DEST_SCREEN)
        for (int nul : nulAt) {
            size_t p = static_cast<size_t>(nul);
            if (p < at || p >= to)
                continue;
            out.append(text + at, p - at);
            out += '\0';
            at = p + sizeof repAsciiNul - 1;
        }
    out.append(text + at, to - at);
    if (newline)
        out += '\n';
    if (r.dest == DEST_SCREEN) {
        Ui::setTerm();
        if (r.put(out.data(), out.size()))
            r.flushOutput();
        return;
    }
    r.put(out.data(), out.size());
}

// --- the page ----------------------------------------------------------------

void Report::resetPage() {
    pageNo = 0;
    lineNo = 0;
    headerMode = 0;
    flags &= ~(RF_PAGE_BEGUN | RF_HEADER_PENDING | RF_IN_TRAILER | RF_HEADER_HELD);
    line.clear();
    headerLines = 0;
    headerEnd = 0;
    afterHeader = 0;
    pauseDone = false;
    viewerBase = 0;
    viewerOn = false;
}

void Report::viewerClear() { std::memset(viewerStore, 0, sizeof viewerStore); }

void Report::viewerShow(int lines) {
    if (!viewerOn) {
        viewerOn = true;
        for (int v : {pageLength, topMargin, bottomMargin, leftMargin, rightMargin})
            op_pushVal_long(v);
        dropResults(tov_report_start_5());
    }
    op_pushVal_long(lines < 0 ? 0 : lines > VIEWER_LINES ? VIEWER_LINES : lines);
    stPushRef(&viewerPage);
    dropResults(tov_report_show_page_2());
    viewerClear();
}

void Report::headerIfNeeded() {
    if (!(flags & RF_PAGE_BEGUN))
        doHeader(0);
}

void Report::doHeader(int held, bool firstPage) {
    pageNo = firstPage ? 1 : pageNo + 1;
    lineNo = 0;
    flags |= RF_PAGE_BEGUN;
    flags &= ~RF_HEADER_PENDING;
    if (held)
        flags |= RF_HEADER_HELD;
    else
        flags &= ~RF_HEADER_HELD;
    headerMode = held + 1;
    headerLines = 0;
    viewerBase = 0;
    if (dest == DEST_VIEWER)
        viewerClear();
    else if (dest == DEST_FRONTEND)
        giReport(GiCmd::ReportPageBegin, nullptr);
    if (skip(topMargin) == 0) {
        event(firstPage ? EV_FIRST_HEADER : EV_PAGE_HEADER, false);
        headerMode = 0;
    }
    afterHeader = lineNo;
    if (held)
        headerEnd = line.length;
}

void Report::doTrailer() {
    if (flags & RF_IN_TRAILER)
        return;
    flags |= RF_IN_TRAILER;
    pauseDone = false;
    bool hadOutput = lineNo != 0 || !line.empty();
    if (hadOutput && (trailerSize != 0 || !topOfPage || !out))
        skip(pageEnd() - lineNo);
    event(EV_PAGE_TRAILER, false);
    if (!line.empty())
        rFlush(out == nullptr);
    if (hadOutput) {
        if (out && topOfPage) {
            put(&topOfPage, 1);
            flushOutput();
        } else {
            skip(bottomMargin);
        }
    }
    if (dest == DEST_VIEWER && !pauseDone)
        pause("");
    else if (dest == DEST_FRONTEND)
        giReport(GiCmd::ReportPageEnd, nullptr);
    pauseDone = false;
    flags &= ~(RF_PAGE_BEGUN | RF_IN_TRAILER);
    flags |= RF_HEADER_PENDING;
    lineNo = 0;
    flushOutput();
}

int Report::skip(int n) {
    for (int i = 0; i < n; i++) {
        if (headerMode == 2) {
            line.ccConcat("\n");
            headerLines++;
        } else {
            switch (dest) {
                case DEST_SCREEN:
                    Ui::setTerm();
                    if (!put("\n", 1))
                        return REP_ERR_WRITE;
                    flushOutput();
                    break;
                case DEST_VIEWER:
                    break;
                case DEST_FRONTEND:
                    giReport(GiCmd::ReportRow, "");
                    break;
                default:
                    if (!put("\n", 1))
                        return REP_ERR_WRITE;
                    break;
            }
        }
        lineNo++;
        if (headerMode == 0 && !(flags & RF_IN_TRAILER) && lineNo >= pageEnd()) {
            doTrailer();
            doHeader(0);
            break;
        }
    }
    return 0;
}

void Report::rFlush(int newline) {
    if (headerMode == 2) {
        if (newline)
            skip(1);
        return;
    }
    size_t length = static_cast<size_t>(line.length);
    if (!(flags & RF_HEADER_HELD) && !std::memchr(line.buffer, '\n', length)) {
        // One line, the common case: written from the buffer itself.
        if (!(flags & RF_PAGE_BEGUN) && headerMode == 0 && !(flags & RF_IN_TRAILER))
            doHeader(0);
        writePart(*this, line.buffer, 0, length, line.nulAt, newline);
        line.clear();
        if (newline) {
            lineNo++;
            if (headerMode == 0 && !(flags & RF_IN_TRAILER) && lineNo >= pageEnd())
                doTrailer();
        }
        return;
    }
    // The buffer is taken out first: a page that ends in the middle prints
    // its trailer and the next header through the same buffer.
    std::string text(line.buffer, length);
    std::vector<int> nulAt;
    nulAt.swap(line.nulAt);
    size_t heldEnd = 0;
    if (flags & RF_HEADER_HELD) {
        // The held header's line ends were counted as it ran.
        lineNo -= headerLines;
        heldEnd = static_cast<size_t>(headerEnd);
    }
    line.clear();
    flags &= ~RF_HEADER_HELD;
    headerLines = 0;
    headerEnd = 0;
    auto pageEnds = [&] {
        return headerMode == 0 && !(flags & RF_IN_TRAILER) && lineNo >= pageEnd();
    };
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        bool last = nl == std::string::npos;
        size_t end = last ? text.size() : nl;
        // A value that held line ends may have ended the page.
        if (!(flags & RF_PAGE_BEGUN) && headerMode == 0 && !(flags & RF_IN_TRAILER))
            doHeader(0);
        writePart(*this, text.data(), start, end, nulAt, !last || newline);
        if (last)
            break;
        // Every line end inside the buffer is a line of the page.
        lineNo++;
        if (nl >= heldEnd && pageEnds())
            doTrailer();
        start = nl + 1;
    }
    if (newline) {
        lineNo++;
        if (pageEnds())
            doTrailer();
    }
}

void Report::need(int n) {
    if ((flags & RF_IN_TRAILER) || headerMode != 0 || !(flags & RF_PAGE_BEGUN))
        return;
    if (pageEnd() >= n + lineNo)
        return;
    // A page with nothing below its header has all the room there is.
    if (lineNo <= afterHeader && line.empty())
        return;
    if (!line.empty())
        rFlush(1);
    if (flags & RF_PAGE_BEGUN)
        doTrailer();
    doHeader(0);
}

void Report::skipToTop() {
    if ((flags & RF_FIRST_ROW) || headerMode != 0 || (flags & RF_IN_TRAILER))
        return;
    if (lineNo <= headerSize + topMargin)
        return;
    if (!line.empty())
        rFlush(1);
    if (flags & RF_PAGE_BEGUN)
        doTrailer();
    doHeader(1);
}

int Report::pause(const char* text) {
    switch (dest) {
        case DEST_SCREEN: {
            Ui::setTerm();
            put(text, std::strlen(text));
            flushOutput();
            // Up to the end of a line; at the end of the input there is
            // nobody to wait for.
            for (int c = std::getchar(); c != EOF && c != '\n' && c != '\r'; c = std::getchar()) {
            }
            break;
        }
        case DEST_VIEWER:
            viewerShow(lineNo - viewerBase);
            break;
        default:
            break;
    }
    pauseDone = true;
    return 0;
}

void Report::printValue(const Field* value) {
    if (value->type->type != TY_TEXT) {
        line.append(value);
        return;
    }
    // A TEXT value prints the file that holds it, as PRINT FILE does (a
    // value in memory is moved into a file of its own first). A value never
    // located or NULL prints nothing.
    Locator* loc = value->d_Locator();
    if (!loc->body || loc->locIsNull())
        return;
    const char* name = loc->getBlobFileName();
    if (!name) {
        rtsSetFormMsg("");
        builtinRaise(REP_ERR_PRINT_FILE);
        return;
    }
    std::string path = name;
    builtinRaise(printFile(path.c_str()));
}

void Report::printRM(const Field* value, int right) {
    if (!isTextType(value->type->type)) {
        line.append(value);
        return;
    }
    const char* text;
    int span = fieldTextSpan(value, &text);
    int b = value->isNull() ? 0 : value->length();
    if (b > span)
        b = span;
    int c = line.column();
    // A value that fits, or no room at all to wrap into: as it stands.
    if (right >= b + c || right - c < 1) {
        line.append(value);
        return;
    }
    int room = right - c;
    int pos = 0;
    for (;;) {
        int take = b - pos;
        if (take > room) {
            int blank = -1;
            for (int i = room; i >= 0; i--)
                if (text[pos + i] == ' ') {
                    blank = i;
                    break;
                }
            take = blank < 0 ? room : blank < room ? blank + 1 : blank;
        }
        line.appendText(text + pos, take);
        pos += take;
        if (pos >= b)
            break;
        while (pos < b && text[pos] == ' ')
            pos++;
        if (pos >= b)
            break;
        rFlush(1);
        headerIfNeeded();
        line.setColumn(c + 1);
    }
    line.setSize(line.lineStart() + right + 1);
    line.setColumn(right + 1);
}

int Report::printFile(const char* name) {
    FILE* f = std::fopen(name, "r");
    if (!f) {
        rtsSetFormMsg(name);
        return REP_ERR_PRINT_FILE;
    }
    std::string text;
    for (;;) {
        text.clear();
        int c = EOF;
        bool any = false;
        while (text.size() < PRINT_FILE_LINE_MAX && (c = std::getc(f)) != EOF) {
            any = true;
            if (c == '\n')
                break;
            if (c != 0)
                text += static_cast<char>(c);
        }
        if (!any)
            break;
        headerIfNeeded();
        line.ccConcat(text.c_str());
        rFlush(1);
        if (exeptionClass == EXC_FATAL)
            break;
    }
    std::fclose(f);
    return 0;
}

// --- builtins ----------------------------------------------------------------

int rep_F_print(int nargs) {
    builtinArgs(nargs, 1, "r_report", __LINE__);
    ArgList value(1);
    Report& r = current(__LINE__);
    r.headerIfNeeded();
    r.printValue(*value);
    return 0;
}

// PRINT runs for every row: the list is read where it stands.
static int printList(int nargs, bool newline) {
    builtinArgs(nargs, 1, "r_report", __LINE__);
    int count, taken;
    Stack* s = repList(count, taken);
    Report& r = current(__LINE__);
    r.headerIfNeeded();
    for (int i = 0; i < count; i++, s = s->upper)
        r.printValue(s->cur);
    stDecr(taken);
    if (newline)
        r.rFlush(1);
    return 0;
}

int rep_F_printList(int nargs) { return printList(nargs, false); }

int rts_print(int nargs) { return printList(nargs, true); }

int rts_printNoNewLine(int nargs) { return printList(nargs, false); }

int rep_F_flush(int nargs) {
    builtinArgs(nargs, 0, "r_report", __LINE__);
    Report& r = current(__LINE__);
    r.headerIfNeeded();
    r.rFlush(1);
    return 0;
}

static void printWrapped(Report& r, ArgList& value, int right) {
    r.headerIfNeeded();
    r.printRM(*value, right - r.leftMargin);
}

int rep_F_printWW(int nargs) {
    builtinArgs(nargs, 1, "r_report", __LINE__);
    ArgList value(1);
    Report& r = current(__LINE__);
    printWrapped(r, value, r.rightMargin);
    return 0;
}

int rep_F_printWWRM(int nargs) {
    builtinArgs(nargs, 2, "r_report", __LINE__);
    int32_t right;
    op_popArg_long(right);
    ArgList value(1);
    printWrapped(current(__LINE__), value, right);
    return 0;
}

int rts_reportPrintFile(int nargs) {
    builtinArgs(nargs, 1, "r_report", __LINE__);
    char* name;
    op_popArg_CharP(name);
    std::string path = name ? name : "";
    builtinRaise(current(__LINE__).printFile(path.c_str()));
    return 0;
}

int rts_reportSkip(int nargs) {
    builtinArgs(nargs, 1, "r_report", __LINE__);
    int32_t n;
    op_popArg_long(n);
    Report& r = current(__LINE__);
    if (!r.line.empty()) {
        r.rFlush(1);
        n--;
    }
    r.headerIfNeeded();
    builtinRaise(r.skip(n));
    return 0;
}

int rts_reportNeed(int nargs) {
    builtinArgs(nargs, 1, "r_report", __LINE__);
    int32_t n;
    op_popArg_long(n);
    current(__LINE__).need(n);
    return 0;
}

int rts_reportSkipToTopOfPage(int nargs) {
    builtinArgs(nargs, 0, "r_report", __LINE__);
    current(__LINE__).skipToTop();
    return 0;
}

int rts_reportPause(int nargs) {
    builtinArgs(nargs, 1, "r_report", __LINE__);
    char* text;
    op_popArg_CharP(text);
    std::string shown = text ? text : "";
    builtinRaise(current(__LINE__).pause(shown.c_str()));
    return 0;
}

int rts_reportPageNo(int nargs) {
    builtinArgs(nargs, 0, "r_report", __LINE__);
    op_pushVal_long(cReport ? cReport->pageNo : 0);
    return 1;
}

int rts_reportLineNo(int nargs) {
    builtinArgs(nargs, 0, "r_report", __LINE__);
    Report* r = cReport;
    bool running = r && (r->headerMode != 0 || (r->flags & Report::RF_IN_TRAILER));
    op_pushVal_long(r && !running ? r->lineNo : 0);
    return 1;
}

int rts_reportAscii(int nargs) {
    builtinArgs(nargs, 1, "r_report", __LINE__);
    Field* f;
    op_popArg_FieldP(f);
    int32_t code = f->isNull() ? -1 : f->the_long();
    if (code == 0) {
        op_pushConstChar(repAsciiNul);
        return 1;
    }
    if (code < 0 || code > 255) {
        stPushChars("", 0);
        return 1;
    }
    char c = static_cast<char>(code);
    stPushChars(&c, 1);
    return 1;
}

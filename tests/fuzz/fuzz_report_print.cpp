// The report's line buffer and page layout under random statements: PRINT
// of texts (with line ends and "\0x0"), CHAR and numbers, COLUMN, USING,
// WORDWRAP with random right margins, line ends, SKIP, NEED, SKIP TO TOP
// OF PAGE, with random page lengths and margins, into /dev/null. Checks
// that the line count stays on the page and nothing is left behind.
// Input: a stream of statements, each an opcode byte and its operands.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "report/report.h"
#include "runtime/stack.h"
#include "values/dfield.h"
#include "values/numfmt.h"

namespace {

// The report function: every event does nothing.
int noSection(int nargs) {
    stDecr(nargs);
    return 0;
}

struct Input {
    const uint8_t* p;
    size_t left;
    int byte() {
        if (!left)
            return 0;
        left--;
        return *p++;
    }
    std::string text(size_t n) {
        n = n < left ? n : left;
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        for (char& c : s)
            if (c == 0)
                c = '0';
        return s;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        Stack::init();
        return true;
    }();
    (void)once;
    Input in{data, size};
    Report* r = new Report(noSection);
    r->pageLength = in.byte() % 40;
    r->topMargin = in.byte() % 8;
    r->bottomMargin = in.byte() % 8;
    r->leftMargin = in.byte() % 16;
    r->rightMargin = in.byte() % 100;
    r->trailerSize = in.byte() % 4;
    r->topOfPage = in.byte() & 1 ? '\f' : 0;
    r->userStart(DEST_FILE, "/dev/null");
    r->flags &= ~Report::RF_FIRST_ROW;
    r->flags |= Report::RF_HAS_ROWS;
    r->doHeader(0);
    int statements = 0;
    while (in.left && statements++ < 200) {
        int op = in.byte() % 10;
        r->headerIfNeeded();
        switch (op) {
            case 0: {
                std::string s = in.text(in.byte());
                CField v(s.c_str());
                r->printValue(&v);
                break;
            }
            case 1: {
                int n = in.byte() % 64 + 1;
                FieldType t = {TY_CHAR, n + 1, 0, nullptr, nullptr};
                DField v;
                v.retype(t);
                // A text too long is cut: what is left is printed.
                static_cast<void>(v.assignChar(in.text(in.byte() % 80).c_str()));
                r->printValue(&v);
                break;
            }
            case 2: {
                int32_t n = static_cast<int32_t>(in.byte() << 24 | in.byte() << 16 | in.byte());
                Field v = {reinterpret_cast<char*>(&n), &Field::FT_long};
                r->printValue(&v);
                break;
            }
            case 3: {
                int32_t column = in.byte() * 4;
                FieldType t = {TY_Column, 4, 0, nullptr, nullptr};
                Field v = {reinterpret_cast<char*>(&column), &t};
                r->printValue(&v);
                break;
            }
            case 4:
                r->rFlush(in.byte() & 1);
                break;
            case 5: {
                std::string s = in.text(in.byte());
                CField v(s.c_str());
                r->printRM(&v, in.byte() % 120 - 10);
                break;
            }
            case 6: {
                int32_t n = static_cast<int32_t>(in.byte() << 8 | in.byte()) - 30000;
                Field v = {reinterpret_cast<char*>(&n), &Field::FT_long};
                std::string picture = in.text(in.byte() % 20);
                char buf[64];
                int k = fieldToCharUsing(buf, sizeof buf, &v, picture.c_str());
                if (k > static_cast<int>(sizeof buf))
                    __builtin_trap();
                r->line.appendText(buf, k);
                break;
            }
            case 7: {
                int n = in.byte() % 12;
                int which = in.byte() % 3;
                if (which == 0)
                    r->skip(n);
                else if (which == 1)
                    r->need(n);
                else
                    r->skipToTop();
                break;
            }
            case 8: {
                CField nul(repAsciiNul);
                nul.data = const_cast<char*>(repAsciiNul);
                nul.type = &nul.ft;
                nul.ft.type = TY_cChar;
                r->printValue(&nul);
                break;
            }
            default:
                r->rFlush(1);
                break;
        }
        // A page may run over its end only inside a header (which is never
        // cut) or by the lines a single value holds.
        if (r->lineNo < 0)
            __builtin_trap();
    }
    r->lastRow();
    r->flags &= ~Report::RF_STARTED;
    reportExit();
    if (Report::first != nullptr)
        __builtin_trap();
    return 0;
}

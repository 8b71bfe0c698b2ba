// Random sequences of window operations against the screen image: windows
// of any size and place opened, selected, cleared and closed, texts of any
// bytes and length, attributes, boxes and lines, OPTIONS values, the error
// line, a form displayed and its rows cleared, scrolled and set. After
// every refresh the image the terminal is known to show must equal the
// wanted one (but for the last cell), and the stack must hold "screen".
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/res.h"
#include "runtime/progenv.h"
#include "screen/formscreen.h"
#include "screen/options.h"
#include "screen/textline.h"
#include "screen/window.h"
#include "terminal/screen.h"
#include "terminal/tcout.h"
#include "terminal/termcap.h"
#include "tests/fuzz/fuzzinput.h"
#include "tests/fuzz/fuzzscreen.h"

namespace {

// A form of a box, two fields, a three-row screen array and a record.
const char formFile[] =
    "0.994\n7^26^1^[]\n7^\n"
    "\x01\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05"
    "\x05\x05\x05\x02\n"
    "\x06 Name                   \x06\n\x06 City                   \x06\n"
    "\x04\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05"
    "\x05\x05\x05\x03\n"
    " Rows       \n            \n            \n"
    "screenFields 3\n"
    "f1^1^1^10^0^12^1^0^0^1^4096^-32768^0^0^^^^^^^Entry^^^0^^\n10^1^12\n"
    "f2^2^2^10^0^8^1^0^0^1^0^16^0^0^^^^^^^Entry^^^0^^\n10^2^8\n"
    "r1^1^4^7^0^4^3^1^0^1^0^-32768^0^2^^^^^^^Entry^^^0^^\n7^4^4\n7^5^4\n7^6^4\n"
    "formFields 3\nname^f1\ncity^f2\nqty^r1\n"
    "screenRecords 2\nformonly^2^0^1^1^0^0^0^0\nname^f1\nqty^r1\nsr^1^1^1^3^7^4^5^3\nqty^r1\n"
    "keyLabels 0\n";

// The window names to pick from; "screen" is the one that case 2 never closes.
const char* const windowNames[] = {"screen", "a", "b", "c", "d"};
// Field names for clearing and scrolling: plain names, a screen-record member, wildcard patterns,
// an unknown name and an empty one.
const char* const fieldNames[] = {"name", "city", "qty", "sr.qty", "sr.*", "formonly.*",
                                  "*",    "sr*",  ".*",  "nosuch", ""};

class Input : public FuzzInput {
public:
    // Small numbers mostly, now and then any 16-bit value.
    int number() {
        // A set top bit takes a full 16-bit word; otherwise the low seven bits less 8 give -8 to
        // 119, so 0x05 gives -3 and 0x7F gives 119.
        uint8_t b = byte();
        return b & 0x80 ? word() : (b & 0x7F) - 8;
    }
    std::string text() {
        size_t n = byte();
        // A length byte of 255 asks for 3000 bytes, but the loop stops early when the input runs
        // out.
        if (n == 255)
            n = 3000;  // a long one
        std::string s;
        for (size_t i = 0; i < n && left > 0; i++) {
            uint8_t c = byte();
            // NUL bytes become spaces, so that the c_str() passed on keeps the text's full length.
            s += static_cast<char>(c ? c : ' ');
        }
        return s;
    }
    template <class T, size_t N>
    const char* pick(T (&names)[N]) {
        // The name is chosen by one input byte taken modulo the array's length.
        return names[byte() % N];
    }
};

// The memory that fuzzScreenStart is given to write the terminal's output into.
char sink[1 << 16];

void check() {
    // What the terminal shows is what was wanted.
    for (int y = 0; y < taskWindow.lines; y++)
        for (int x = 0; x < taskWindow.columns; x++) {
            // The bottom-right cell is left out of the comparison.
            if (y == taskWindow.lines - 1 && x == taskWindow.columns - 1)
                continue;
            if (taskWindow.at(y, x) != shaddowWindow.at(y, x))
                abort();
        }
    // A current window and the screen window must both still exist.
    if (!currWindow || !windowScreen)
        abort();
    // Each window in the stack that has an image must fit within tPhylindim lines and tPhycoldim
    // columns.
    for (TovWindow* w = currWindow; w; w = w->next)
        if (w->image && (w->image->line + w->image->height > tPhylindim ||
                         w->image->column + w->image->width > tPhycoldim))
            abort();
}

// Gives one of the first three screen fields of the current window's form, or null when there is
// no form or its list is shorter than the choice.
ScreenField* someField(Input& in) {
    if (!currWindow->form)
        return nullptr;
    int n = in.byte() % 3;
    ScreenField* sf = currWindow->form->screenFields;
    while (sf && n-- > 0)
        sf = sf->next;
    return sf;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The form files are written once per process, not once per input.
    static bool ready = false;
    if (!ready) {
        ready = true;
        fuzzFormsOnPath("/tmp/fuzz-windows-XXXXXX", {"cust.pzf", "cust2.pzf"}, formFile,
                        sizeof formFile - 1);
    }
    Input in{{data, size}};
    // A terminal of 1 to 64 lines and 1 to 255 columns.
    int lines = in.byte() % 64 + 1, cols = in.byte() % 255 + 1;
    // The terminal size goes into co# and li#; the entry also gives auto margins, cursor motion,
    // clearing, attributes and line-drawing glyphs.
    std::string entry = "f:am:xn:bs:co#" + std::to_string(cols) + ":li#" + std::to_string(lines) +
                        ":cm=\\E[%i%d;%dH:cl=\\E[H\\E[2J:ce=\\E[K:so=\\E[7m:me=\\E[0m:ul=\\E[4m:"
                        "gs=\\E(0:ge=\\E(B:gb=lmkjqx:gt=wvtun:";
    setenv("TERMCAP", entry.c_str(), 1);
    setenv("TERM", "f", 1);
    // An entry with "tc" falls back to the terminfo database: no infocmp here.
    setenv("PATH", "/nonexistent", 1);
    // The error line is set from the input to a value from 0 to 4.
    std::string rows = "tovrun.error.line.number=" + std::to_string(in.byte() % 5) + "\n";
    Res::resLoadText(rows.c_str(), rows.size());

    fuzzScreenStart(sink, sizeof sink);
    Form* form = nullptr;
    while (in.left > 0) {
        // One input byte taken modulo 20 chooses each operation, until the input is used up.
        switch (in.byte() % 20) {
            case 0: {
                const char* name = in.pick(windowNames);
                int line = in.number(), column = in.number(), h = in.number(), w = in.number();
                bool made;
                TovWindow* win = TovWindow::newWindow(name, &made);
                win->border = in.byte() & 1;
                win->attribute = in.word();
                *optionWord(win->options, in.byte() % 6) = in.number();
                // A window that this call newly made is dropped again when its open fails.
                if (win->wOpen(line, column, h, w) != 0 && made)
                    windowDrop(win);
                break;
            }
            case 1:
                windowCurrent(in.pick(windowNames));
                break;
            case 2: {
                const char* name = in.pick(windowNames);
                // The screen window is never closed, so check can always find it.
                if (std::string(name) != "screen")
                    windowClose(name);
                break;
            }
            case 3:
                windowClear(in.pick(windowNames));
                break;
            case 4: {
                int line = in.number(), column = in.number();
                windowDisplayYX(line, column, in.text().c_str(), in.word());
                break;
            }
            case 5:
                windowDisplayMessage(in.text().c_str(), in.word());
                break;
            case 6:
                windowDisplayError(in.text().c_str(), in.word());
                break;
            case 7:
                windowCloseError();
                break;
            case 8: {
                int h = in.number(), w = in.number(), line = in.number(), column = in.number();
                wndDrawBox(h, w, line, column, in.word());
                break;
            }
            case 9: {
                int row = in.number(), column = in.number(), count = in.number();
                wndDrawLine(row, column, count, in.number(), in.word());
                break;
            }
            case 10:
                // The option index is taken modulo 22 and its value comes from number().
                optionsSet(in.byte() % 22, in.number());
                break;
            case 11:
                windowCurrent("screen");
                windowClear("screen");
                break;
            case 12:
            case 13:
                // The terminal image is compared with the wanted one only after a refresh.
                windowRefresh();
                check();
                break;
            case 14:
                // One byte chooses between locking and unlocking the current window.
                if (TovWindow* w = currWindow; in.byte() & 1)
                    windowLock(w);
                else
                    windowUnlock(w);
                break;
            case 15:
                // One byte chooses the form name and another the file; only a form that opens is
                // displayed in the current window.
                if (openForm(form, in.byte() & 1 ? "cust" : "other",
                             in.byte() & 1 ? "cust" : "cust2") == 0)
                    currWindow->wDisplayForm(form->name.get(), in.word());
                break;
            case 16:
                formFieldClear(in.pick(fieldNames), in.number());
                break;
            case 17:
                formFieldScroll(in.pick(fieldNames), in.number());
                break;
            case 18:
                if (ScreenField* sf = someField(in)) {
                    // The row is taken modulo the field's entry count, so it falls within the
                    // field's rows.
                    int row = in.byte() % sf->entryCount();
                    sfBufferSet(*sf, in.text().c_str(), row);
                    sfSetAttribute(*sf, in.word(), row);
                    sfSetHighlight(*sf, in.byte() % 2 ? row : -1);
                }
                break;
            case 19:
                if (in.byte() & 1)
                    clearForm();
                else
                    windowClearToEol(in.number(), in.number());
                break;
        }
    }
    // A last refresh and check run whatever the final operation was.
    windowRefresh();
    check();
    // The lock count of each window in the stack is zeroed, clearing any locks that case 14 took.
    for (TovWindow* w = currWindow; w; w = w->next)
        w->lockCount = 0;
    tcTrialEnd();
    return 0;
}

// The one road by which dialogs read keys, and the bell: the terminal's
// keys come from ttyInkey, the front end's from its answer lines.
#include "dialogs/keyinput.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialogs/dialog.h"
#include "dialogs/dialogf.h"
#include "dialogs/edit.h"
#include "forms/form.h"
#include "foundation/res.h"
#include "frontend/answer.h"
#include "frontend/gicmd.h"
#include "frontend/ui.h"
#include "frontend/uilink.h"
#include "runtime/signals.h"
#include "runtime/status.h"
#include "screen/formscreen.h"
#include "screen/options.h"
#include "screen/window.h"
#include "terminal/keycodes.h"
#include "terminal/keyval.h"
#include "terminal/screen.h"
#include "terminal/ttyinkey.h"

namespace {

// The field name of the last "nextfield" answer (Ui::nextField).
std::string nextFieldName;
// The last answer was "buffer": the next read sends no TaskWait.
bool lastkeyIsBuffer = false;

// A number of an answer as "%d" reads it; 0 without digits. The front end
// may send any text: a number beyond the range of int is held at its end
// (the dialogs check every row, option and position before they use it).
long answerLong(const char* text) {
    if (!text)
        return 0;
    return std::strtol(text, nullptr, 10);
}

int answerNumber(const char* text) {
    return static_cast<int>(std::clamp<long>(answerLong(text), INT_MIN, INT_MAX));
}

int terminalKey(Dialog* dialog) {
    if (Res::resGetNum("gui.local.edit") != 0) {
        if (dialog)
            dialog->setFocus();
        windowRefresh();
    }
    int key = ttyInkey();
    // The first end of input ends the dialog as an interrupt would; the
    // next read ends the program (the terminal is gone), so nothing spins.
    if (key == 0 && ttyEndOfInput)
        return KC_INTERRUPT;
    return key;
}

// The interrupt of the front end: what it had sent before goes (taken here,
// outside the signal handler, where no answer is awaited).
int frontEndInterrupt() {
    if (sigTakeFlushRequest())
        flushInput();
    return KC_INTERRUPT;
}

int frontEndKey(Dialog* dialog) {
    if (uiLostFocus) {
        uiLostFocus = 0;
        if (int rc = giSimple(GiCmd::TaskSelect, nullptr))
            return rc;
    }
    const sig_atomic_t noted = intrCount;
    for (;;) {
        // An interrupt that came while no read waited (a retrieve, a
        // multipart block, the drawing before the read) is seen here.
        if (sigTakeFlushRequest())
            flushInput();
        if (intrCount != noted)
            return frontEndInterrupt();
        if (lastkeyIsBuffer) {
            lastkeyIsBuffer = false;
        } else if (Res::resGetNum("gui.local.edit") != 0) {
            if (dialog)
                dialog->setFocus();
            if (int rc = giSimple(GiCmd::TaskWait, nullptr))
                return rc;
        }
        linkInterruptsSince(noted);
        int code = ifRead(0);
        linkInterruptsSince(-1);
        if (code < 0)
            return code;
        const char* value = Ui::uiAnswerValue;
        const char* blank = value ? std::strchr(value, ' ') : nullptr;
        switch (static_cast<UiAnswer>(code)) {
            case UiAnswer::Key:
                if (int key = theKeyNum(value))
                    return key;
                break;
            case UiAnswer::NextOption:
                Ui::nextOption = answerNumber(value);
                return KC_NEXTOPTION;
            case UiAnswer::NextField:
                if (scannSF())
                    return KC_NEXTFIELD;
                break;
            case UiAnswer::MenuEnter:
                Ui::nextOption = answerNumber(value);
                return KC_MENUENTER;
            case UiAnswer::ArrayGoto:
                Ui::nextOption = answerNumber(value);
                return KC_ARRAYGOTO;
            case UiAnswer::Interrupt:
                return intrCount != noted ? frontEndInterrupt() : 0;
            case UiAnswer::Redraw:
                windowRedraw();
                return KC_REDRAW;
            case UiAnswer::ClientEdit:
                if (dialog && blank) {
                    std::string name(value, blank);
                    setFormField(dialog, name.c_str(), blank + 1);
                }
                break;
            case UiAnswer::Mime:
                // A block of field values without a button is no key: the
                // values are taken and the next answer read, as after
                // clientEdit.
                if (int key = readMime(dialog, answerLong(value)))
                    return key;
                break;
            case UiAnswer::Buffer:
                if (!blank)
                    break;
                Ui::nextICur = answerNumber(value);
                Ui::uiAnswerValue = blank + 1;
                lastkeyIsBuffer = true;
                return KC_BUFFER;
            default:
                break;
        }
    }
}

int mimeButton(void*, const char* keyName) { return theKeyNum(keyName); }

void mimeField(void* ctx, const char* name, const char* data, size_t len) {
    Dialog* dialog = static_cast<Dialog*>(ctx);
    Edit* e = getFormField(dialog, name);
    if (const char* file = e ? e->lfBlobFile() : nullptr) {
        mimeWriteFile(file, data, len);
        return;
    }
    setFormField(dialog, name, data);
}

}  // namespace

int theKeyNum(const char* name) {
    if (!name)
        return 0;
    int code = 0;
    if (const KeyValEntry* row = KeyVal::findTclName(name))
        code = row->tovNum;
    else if (name[0] && !name[1])
        code = static_cast<unsigned char>(name[0]);
    if (code >= 32 && code <= 255)
        code = Ui::charTableIn[code];
    // Without a window the option reads 0, which is no key.
    if (code != 0 && code == optionsGet(OPT_ABORT_KEY))
        code = KC_INTERRUPT;
    if (code == KC_INTERRUPT)
        int_flag = 1;
    else if (code == KC_REDRAW)
        windowRedraw();
    return code;
}

int scannSF() {
    const char* value = Ui::uiAnswerValue;
    if (!value)
        return 0;
    const char* blank = std::strchr(value, ' ');
    Ui::nextICur = blank ? answerNumber(blank + 1) : 0;
    std::string word(value, blank ? static_cast<size_t>(blank - value) : std::strlen(value));
    size_t last = word.rfind('_');
    if (last == std::string::npos || last == 0)
        return 0;
    size_t second = word.rfind('_', last - 1);
    if (second == std::string::npos)
        return 0;
    Ui::nextLine = answerNumber(word.c_str() + last + 1);
    nextFieldName.assign(word, 0, second);
    Ui::nextField = nextFieldName.c_str();
    return 1;
}

Edit* getFormField(Dialog* dialog, const char* name) {
    DialogF* d = dialog && name ? dialog->castDialogF() : nullptr;
    if (!d)
        return nullptr;
    std::string field = name;
    size_t cut = field.rfind('_');
    if (cut != std::string::npos)
        field.resize(cut);
    // The front end names a field by its tag; a form field's name is taken
    // too.
    Edit* e = d->findTag(field.c_str());
    return e ? e : d->findFF(field.c_str());
}

void setFormField(Dialog* dialog, const char* name, const char* value) {
    Edit* e = getFormField(dialog, name);
    if (!e)
        return;
    std::string text = value ? value : "";
    ScreenField* sf = e->screenField();
    if (sf && (sf->flags & SF_UPSHIFT))
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    DialogF* d = dialog->castDialogF();
    Edit* current = d->currField;
    if (e == current) {
        // The field being edited: its text is taken as if typed, and stored
        // (and checked, or dropped on an interrupt) when the field is left.
        e->lfTakeText(text.c_str(), INT_MAX);
        d->textChanged();
        return;
    }
    // The editors share one buffer: the current field's text and cursor
    // are kept when another field is stored.
    bool other = current != nullptr;
    std::string edited = other && eBuff ? eBuff : "";
    int editedCol = eCol;
    if (sf && e->row >= 0 && e->row < sf->entryCount())
        ffBufferSet(*e->formField, text.c_str(), e->row);
    e->lfBegin();
    e->lfStore();
    if (other) {
        current->lfBegin();
        size_t n = std::min(edited.size(), static_cast<size_t>(std::max(eBuffSize, 0)));
        if (eBuff) {
            std::memcpy(eBuff, edited.data(), n);
            eBuff[n] = '\0';
        }
        eCol = std::clamp(editedCol, 0, eLen());
    }
}

int readMime(Dialog* dialog, long n) {
    return readMime(n, MimeTarget{dialog, mimeButton, mimeField});
}

int inKey(Dialog* dialog) { return Ui::gui == 0 ? terminalKey(dialog) : frontEndKey(dialog); }

extern "C" int uiInkey() { return inKey(nullptr); }

int Ui::inkey(Dialog* dialog) {
    int key = inKey(dialog);
    windowCloseError();
    switch (key) {
        case 10:  // Control-J
            return KC_DOWN;
        case 8:  // Control-H
            return KC_LEFT;
        case 11:  // Control-K
            return KC_UP;
        case 12:  // Control-L
            return KC_RIGHT;
        default:
            return key;
    }
}

void Ui::bell() {
    if (gui != 0 && uiWindowMode)
        giSimple(GiCmd::TaskBell, nullptr);
    else
        twBell();
}

/*
 * Runs PROMPT and the pull-down list. The DialogPrompt constructor sizes the answer from the room
 * left by the question and from the variable's type, builds a private one-entry screen field and
 * form field for the editor, and reserves an empty edit buffer. doDialog shows the question, then
 * loops over enterKey and the editor's store until a value converts or an interrupt ends it,
 * putting the variable's old bytes back when none was stored. In window mode giPrompt draws the
 * prompt on the front end or the terminal's prompt line; otherwise keys come from ttyInkey and
 * doTerm echoes them. DialogPdm does its whole exchange in its constructor, turning the front
 * end's answer into the current array row.
 */
#include "dialogs/prompt.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dialogs/array.h"
#include "dialogs/edit.h"
#include "dialogs/keyinput.h"
#include "forms/form.h"
#include "foundation/charset.h"
#include "frontend/ui.h"
#include "pcode/help.h"
#include "pcode/interp.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/stack.h"
#include "runtime/status.h"
#include "screen/formscreen.h"
#include "screen/options.h"
#include "screen/textline.h"
#include "screen/window.h"
#include "terminal/keycodes.h"
#include "terminal/tty.h"
#include "terminal/ttyinkey.h"
#include "values/concat.h"

namespace {

// Only these types take the answer width from the variable's length.
bool isCharacterType(int t) {
    return t == TY_cChar || t == TY_char || t == TY_CHAR || t == TY_sChar || t == TY_VARCHAR;
}

// The type letter giPrompt sends; any other type sends an empty one.
const char* letterOf(int t) {
    switch (t) {
        case TY_cChar:
        case TY_char:
        case TY_CHAR:
        case TY_sChar:
        case TY_VARCHAR:
            return "C";
        case TY_SMALLINT:
        case TY_INTEGER:
            return "I";
        case TY_DATE:
            return "D";
        case TY_SMALLFLOAT:
        case TY_FLOAT:
        case TY_DECIMAL:
        case TY_MONEY:
            return "N";
        default:
            return "";
    }
}

// The attribute codes of a front-end template: f b r u h a n for one
// attribute word, the codes of the display commands in lower case with f
// for the colour.
int putAttribute(char code, int attribute) {
    // The colour goes out under the display code c.
    if (code == 'f')
        return giPutAttribute('c', attribute);
    // Code 0 is tested first because strchr also matches a string's terminating null.
    if (code != 0 && std::strchr("bruhan", code))
        return giPutAttribute(static_cast<char>(std::toupper(static_cast<unsigned char>(code))),
                              attribute);
    return 0;
}

}  // namespace

// --- PROMPT --------------------------------------------------------------------------

DialogPrompt::DialogPrompt(const char* text, int forChar, Field* var)
    : promptText(text ? text : ""), answer(var ? *var : Field{nullptr, nullptr}) {
    // Holds the first error found here; doDialog returns it before any key is read.
    status = 0;
    if (Ui::uiWindowMode && currWindow)
        promptFlags |= PROMPT_WINDOW;
    if (forChar)
        promptFlags |= PROMPT_FOR_CHAR;
    // Line mode has no prompt line; in window mode the line is relative to the window, as the
    // error-line test below adds the window's own line.
    promptLine = static_cast<int16_t>(windowMode() ? optionsGet(OPT_PROMPT_LINE) : 0);
    // A prompt line that falls on the error line closes the error message shown there first.
    if (windowMode() && promptLine + currWindow->line == optionsGet(OPT_ERROR_LINE))
        windowCloseError();

    int width = windowMode() ? currWindow->width : 80;
    int question = static_cast<int>(promptText.size());
    // A question too long is cut and flagged -1146: 90 characters in an 80-wide window keep 79,
    // leaving room 1.
    if (question > width - 1) {
        status = PROMPT_ERR_TOO_LONG;
        question = width - 1;
    }
    int room = std::max(width - question, 1);
    int t = answer.type ? answer.type->type : TY_CHAR;
    if (isCharacterType(t)) {
        // CHAR and VARCHAR take one off the stored length, so a len of 11 gives 10 columns; the
        // other character types use len as is.
        int length = answer.type->len - (t == TY_CHAR || t == TY_VARCHAR ? 1 : 0);
        // FOR CHAR reads one character; in window mode the width is capped by the room after the
        // question.
        answerWidth = forChar ? 1 : std::max(length, 1);
        if (windowMode())
            answerWidth = std::min(answerWidth, room);
    } else {
        // A non-character answer gets all the room after the question.
        answerWidth = room;
    }
    typeLetter = forChar ? "" : letterOf(t);

    // The answer's own field, not part of any form (it has no name, so the
    // form drawing passes it by; giPrompt draws it).
    screenField = std::make_unique<ScreenField>(Ident(), promptLine, question, answerWidth);
    screenField->addEntry(question, promptLine, answerWidth);
    formField = std::make_unique<FormField>(Ident());
    formField->screenField = screenField.get();
    if (answer.data)
        registerTarget(&answer);
    // An editor at the head of fields is bound to the private field's only entry, made current and
    // drawn, and the field is cleared.
    if (Edit* e = fields) {
        e->formField = formField.get();
        e->row = 0;
        e->entry = &screenField->entries[0];
        currField = e;
        e->lfDisplay();
        ffClear(*formField, 0);
    }
    // The buffer starts empty with the cursor at column 0; eBuffSize is what eReserve grants for
    // answerWidth.
    eBuffSize = eReserve(answerWidth);
    eBuff[0] = '\0';
    eCol = 0;
}

DialogPrompt::~DialogPrompt() {
    // The editors go before the field they edit.
    delete fields;
    fields = currField = nullptr;
}

const char* DialogPrompt::className() { return "Prompt"; }

int DialogPrompt::giPrompt(GiCmd cmd) {
    // Invisible needs the invisible bit and a low 16-bit word other than 0x8000; then the typed
    // text is neither sent nor drawn.
    bool invisible = (attribute & 0xFFFF) != 0x8000 && (attribute & ATTR_INVISIBLE);
    if (Ui::gui != 0) {
        // Codes: t question, p editor kind, v text typed, c cursor column, l answer width, y line,
        // T type letter; lower-case attribute codes use the answer's attribute.
        int rc = giExpand(giGetCap(cmd), [&](char code) -> int {
            switch (code) {
                case 't':
                    return giPutStr(promptText.c_str());
                case 'p':
                    return giPutIde((promptFlags & PROMPT_FOR_CHAR) ? "PromptForChar"
                                                                    : "PromptEdit");
                case 'v':
                    return giPutStr(invisible ? "" : eBuff);
                case 'c':
                    return giPutInt(eCol);
                case 'l':
                    return giPutInt(answerWidth);
                case 'y':
                    return giPutInt(promptLine);
                case 'T':
                    return giPutIde(typeLetter);
                case 'f':
                case 'b':
                case 'r':
                case 'u':
                case 'h':
                case 'a':
                case 'n':
                    return putAttribute(code, attribute);
                case 'F':
                case 'B':
                case 'R':
                case 'U':
                case 'H':
                case 'A':
                case 'N':
                    // Upper-case codes are lowered, 'R' to 'r', and use the question's attribute.
                    return putAttribute(static_cast<char>(code - 'A' + 'a'), textAttribute);
                default:
                    return 0;
            }
        });
        return rc != 0 ? rc : giSendCmd();
    }
    // The terminal redraws the whole line: erased, the question, the answer padded to the buffer
    // size, then the cursor at the edit column after the question.
    wndErase(promptLine, 1);
    if (cmd == GiCmd::PromptDestroy)
        return windowRefresh();  // the line is gone from the terminal too
    int question = static_cast<int>(promptText.size());
    wndDisplayField(promptLine, 0, question, textAttribute, promptText.c_str(), question);
    wndDisplayField(promptLine, question, eBuffSize, attribute, invisible ? "" : eBuff,
                    invisible ? 0 : eLen());
    wndSetCursor(promptLine, question + eCol);
    return 0;
}

void DialogPrompt::doTerm(int result, int key) {
    if (result != ED_USED && result != ED_CHANGED)
        return;
    // Printable characters only: a control byte (an escape above all)
    // would drive the terminal.
    if (key >= 32 && key <= 255 && key != 127) {
        char c = static_cast<char>(key);
        charsetWrite(stdout, &c, 1);
    } else if (key == KC_BACKSPACE)
        std::fputs("\b \b", stdout);
    std::fflush(stdout);
}

int DialogPrompt::enterKey() {
    Edit* e = currField;
    if (!e)
        return 0;
    // Keys are read until an event is set, by the user's keys or by Return or an interrupt here.
    while (currentEvent == 0) {
        int key;
        if (windowMode()) {
            giPrompt(GiCmd::PromptSet);
            keys.okDisplay(0);
            key = Ui::inkey(nullptr);
        } else {
            // In line mode end of input becomes an interrupt, byte 8 a backspace, and the up, down
            // and right arrows are ignored.
            key = ttyInkey();
            if (key == 0 && ttyEndOfInput)
                key = KC_INTERRUPT;  // no more input: as an interrupt
            else if (key == 8)
                key = KC_BACKSPACE;
            else if (key == KC_UP || key == KC_DOWN || key == KC_RIGHT)
                key = 0;
        }
        if (key == 0)
            continue;
        // The raw key is kept; only an interrupt is replaced by its mapped code before the user's
        // keys are tested.
        dialogLastKey = key;
        int mapped = virtualKey(key);
        if (mapped == KC_REDRAW) {
            if (windowMode())
                giPrompt(GiCmd::PromptCreate);
            continue;
        }
        // Help is shown only in window mode with a message number; otherwise the key goes on to
        // the user's keys and the editor.
        if (mapped == KC_HELP && helpNumber != 0 && windowMode()) {
            Help::helpShow(helpNumber);
            continue;
        }
        if (mapped == KC_INTERRUPT)
            dialogLastKey = mapped;
        // A key the dialog's own keys take ends the read at once.
        if (testUserKey(dialogLastKey))
            return 0;
        int rc = e->lfEdit(key);
        if (!windowMode())
            doTerm(rc, key);
        if (rc == ED_USED || rc == ED_CHANGED) {
            // FOR CHAR ends after the first accepted key with currentEvent still 0; doDialog then
            // stores it.
            if (promptFlags & PROMPT_FOR_CHAR)
                return 0;
            continue;
        }
        if (rc == ED_NOT_MINE) {
            // Return or an interrupt sets event -1, which leaves the loop.
            if (key == KC_RETURN || dialogLastKey == KC_INTERRUPT) {
                currentEvent = -1;
                return 0;
            }
            if (key == KC_NEXTFIELD) {
                // A cursor move from the front end is clamped to the text: 12 on 5 characters
                // gives 5.
                eCol = std::clamp(Ui::nextICur, 0, eLen());
                continue;
            }
        }
        // Any key neither used by the editor nor handled here rings the bell.
        Ui::bell();
    }
    return 0;
}

int DialogPrompt::doDialog() {
    if (status != 0)
        return status;
    Edit* e = currField;
    // Without an editor or storage for the variable there is nothing to read.
    if (!e || !answer.data)
        return 0;
    if (windowMode()) {
        giPrompt(GiCmd::PromptCreate);
    } else {
        charsetPuts(stdout, promptText.c_str());
        std::fflush(stdout);
    }
    // What the variable held, for a prompt that ends without a value.
    std::vector<char> before(answer.data, answer.data + answer.type->len);
    for (;;) {
        lastAction = static_cast<int16_t>(enterKey());
        // The store converts the buffer into the variable; its result is 0 or the conversion's
        // error.
        int rc = e->lfStore();
        status = static_cast<int16_t>(rc);
        // Line mode gives one attempt: a newline, the terminal back to normal, then the result.
        if (!windowMode()) {
            std::fputs("\n\r", stdout);
            std::fflush(stdout);
            ttySetNormal();
            if (rc != 0) {
                // Not a value of the variable's type: the variable is kept
                // and the statement fails with the conversion's error.
                std::copy(before.begin(), before.end(), answer.data);
                return rc;
            }
            return 0;
        }
        if (rc == 0 || dialogLastKey == KC_INTERRUPT) {
            // An interrupt ends the prompt even when the text typed so far
            // is no value; the variable is kept then.
            if (rc != 0) {
                std::copy(before.begin(), before.end(), answer.data);
                status = 0;
            }
            giPrompt(GiCmd::PromptDestroy);
            return 0;
        }
        // In window mode a bad value is reported and the answer is read again from column 0.
        error(rc);
        eCol = 0;
        // The key step runs again until a new event: the one that ended it
        // (Return, or an ON KEY) is forgotten.
        currentEvent = 0;
        status = 0;
    }
}

int rts_prompt(int nargs) {
    // Six arguments are popped in reverse of PROMPT's order, actions first.
    builtinArgs(nargs, 6, "r_dialog", __LINE__);
    ArgList actions, attributes, textAttributes, text;
    op_popArg_ArgList(actions);
    op_popArg_ArgList(attributes);
    Field* popped = nullptr;
    op_popArg_FieldP(popped);
    // A local copy of the popped field, so the dialog keeps no pointer to the popped argument.
    Field answer = popped ? *popped : Field{nullptr, nullptr};
    int16_t forChar = 0;
    op_popArg_short(forChar);
    op_popArg_ArgList(textAttributes);
    op_popArg_ArgList(text);
    status = 0;
    Concat cc;
    cc.ccInit();
    // The question is all text arguments joined, up to the list's null end.
    for (Field* f = *text; f; f = *++text)
        cc.ccConcat(f);
    std::string question = cc.text();
    DialogPrompt d(question.c_str(), forChar, &answer);
    d.textAttribute = static_cast<int16_t>(getAttr(textAttributes, 0));
    setDialogAttr(&d, attributes);
    registerActions(&d, actions);  // its errors are not reported
    d.dSetupKeys();
    int rc = d.doDialog();
    // A dialog error is raised; otherwise the event that ended the prompt goes to both rtsEventNo
    // and rtsAccu.
    if (rc != 0) {
        builtinRaise(rc);
        return 0;
    }
    rtsEventNo = rtsAccu = d.currentEvent;
    return 0;
}

// --- pull-down lists -------------------------------------------------------------------

DialogPdm::DialogPdm(Field* array) : pdmArray(*array) {
    // The list exists only on the front end: the terminal shows nothing
    // and waits for nothing.
    if (Ui::gui != 0) {
        // The constructor waits for the front end's single key and derives the choice from it.
        giPdm(GiCmd::PdmCreate);
        dialogLastKey = Ui::inkey(nullptr);
        choice = pdmChoice(dialogLastKey);
    }
    // Set on the terminal too, where choice stays -1.
    DialogDisplayArray::glbArrCurr = choice;
}

int DialogPdm::doDialog() {
    // The work is done at construction; doDialog only reports event -1.
    currentEvent = -1;
    return 0;
}

int DialogPdm::pdmChoice(int key) {
    // Only a next-option key with a place from the front end makes a choice.
    if (key != KC_NEXTOPTION || Ui::nextOption < 0)
        return -1;
    // The list holds only the rows that show a text: its n-th entry is the
    // n-th such row.
    int place = Ui::nextOption;
    for (int32_t i = 0; i < pdmArray.type->qual; i++)
        if (!pdmRowText(i).empty() && place-- == 0)
            return i;
    return -1;
}

std::string DialogPdm::pdmRowText(int32_t i) {
    // The row starts at index times the element length; its first member gives the text, null
    // counted as empty.
    Field element{pdmArray.data + static_cast<ptrdiff_t>(i) * pdmArray.type->elem->len,
                  pdmArray.type->elem};
    StructIter it(&element);
    if (!it.cur || it.cur->isNull())
        return std::string();
    return it.cur->tmpChar(0);
}

int DialogPdm::giPdm(GiCmd cmd) {
    if (Ui::gui == 0)
        return 0;
    int rc = giExpand(giGetCap(cmd), [&](char code) -> int {
        // Only the L code is filled: each row with text, blank-padded on both sides, in array
        // order, so list places match pdmChoice's count.
        if (code != 'L')
            return 0;
        for (int32_t i = 0; i < pdmArray.type->qual; i++) {
            std::string text = pdmRowText(i);
            if (text.empty())
                continue;
            if (int r = giPutChar(' '))
                return r;
            if (int r = giPutStr(text.c_str()))
                return r;
            if (int r = giPutChar(' '))
                return r;
        }
        return 0;
    });
    return rc != 0 ? rc : giSendCmd();
}

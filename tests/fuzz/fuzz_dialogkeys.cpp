// Random key streams into the field editor and into a MENU. The input's
// first byte chooses the target and its field; the rest is a stream of
// keys: terminal bytes decoded as the terminal layer decodes them (escape
// sequences, control and printable bytes) mixed with 4GL key codes the
// front end gives (named keys, function keys, front-end actions with a
// field text, a cursor and an option number of the input's choosing).
// Editing must keep the buffer within its capacity and the cursor within
// the text, menus must keep their highlight on a shown option, and when
// the target is destroyed every counted object is gone again.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialogs/dialogf.h"
#include "dialogs/edit.h"
#include "dialogs/menu.h"
#include "dialogs/onkey.h"
#include "foundation/msg.h"
#include "frontend/ui.h"
#include "runtime/progenv.h"
#include "screen/formscreen.h"
#include "screen/options.h"
#include "screen/window.h"
#include "terminal/keycodes.h"
#include "terminal/keys.h"
#include "terminal/keyval.h"
#include "terminal/screen.h"
#include "terminal/tcout.h"
#include "terminal/termcap.h"
#include "tests/fuzz/fuzzinput.h"
#include "tests/fuzz/fuzzscreen.h"

namespace {

// Fields of every kind the editor knows: upshift and autonext, INCLUDE and
// a colour condition, a PICTURE, a word-wrap field of two rows, VERIFY, a
// DATE with a default and a FORMAT, a DECIMAL with a FORMAT, a SMALLINT of
// two rows.
const char formFile[] =
    "0.994\n4^40^1^[]\n4^\n T              N         P        \n W              V         D  "
    "           \n                C             \n R            \nscreenFields 8\n"
    "t^1^0^4^0^10^1^0^0^1^514^-32768^0^0^^^^^^^Entry^^^0^^\n4^0^10\n"
    "n^2^0^19^0^5^1^0^0^1^0^-32768^0^2^^^^1:5^^^Entry^^^0^%V%d3%>%C3^\n19^0^5\n"
    "p^3^0^29^0^5^1^0^0^1^0^-32768^0^0^#A-X#^^^^^^Entry^^^0^^\n29^0^5\n"
    "w^4^1^4^0^10^2^1^0^1^4096^-32768^0^0^^^^^^^Entry^^^0^^\n4^1^10\n4^2^10\n"
    "v^5^1^19^0^5^1^0^0^1^-32768^-32768^0^2^^^^^^^Entry^^^0^^\n19^1^5\n"
    "d^6^1^29^0^10^1^0^0^1^0^-32768^0^7^^^TODAY^^dd/mm/yyyy^^Entry^^^0^^\n29^1^10\n"
    "c^7^2^19^0^10^1^0^0^1^0^-32768^0^5^^^^^<<<.##^^Entry^^^0^^\n19^2^10\n"
    "r^8^3^4^0^3^2^0^6^2^32^-32768^0^1^^^^^^^Entry^^^0^^\n4^3^3\n10^3^3\n"
    "formFields 8\nt^t\nn^n\np^p\nw^w\nv^v\nd^d\nc^c\nr^r\n"
    "screenRecords 1\nformonly^8^0^1^1^0^0^0^0\nt^t\nn^n\np^p\nw^w\nv^v\nd^d\nc^c\nr^r\n"
    "keyLabels 0\n";

const char* const fieldNames[] = {"t", "n", "p", "w", "v", "d", "c", "r"};

// The variable each field edits: its type and storage.
struct Variable {
    FieldType type;
    alignas(16) char store[64];
    Field field;
};

Variable variables[] = {
    {{TY_CHAR, 11, 0, nullptr, nullptr}, {}, {}},
    {{TY_INTEGER, 4, 0, nullptr, nullptr}, {}, {}},
    {{TY_CHAR, 6, 0, nullptr, nullptr}, {}, {}},
    {{TY_CHAR, 21, 0, nullptr, nullptr}, {}, {}},
    {{TY_INTEGER, 4, 0, nullptr, nullptr}, {}, {}},
    {{TY_DATE, 4, 0, nullptr, nullptr}, {}, {}},
    {{TY_DECIMAL, 22, qualDecMake(6, 2), nullptr, nullptr}, {}, {}},
    {{TY_SMALLINT, 2, 0, nullptr, nullptr}, {}, {}},
};
static_assert(sizeof variables / sizeof variables[0] == sizeof fieldNames / sizeof fieldNames[0]);

// The keys of the test terminal.
const char entry[] =
    "f:am:xn:bs:co#80:li#24:cm=\\E[%i%d;%dH:cl=\\E[H\\E[2J:ce=\\E[K:so=\\E[7m:me=\\E[0m:"
    "ku=\\EOA:kd=\\EOB:kl=\\EOD:kr=\\EOC:kh=\\E[1~:@7=\\E[4~:kD=\\E[3~:k0=\\EOP:k1=\\EOQ:kb=^H:";

using Input = FuzzInput;

// Terminal bytes for keyDecode: as many as the input gives for one key.
struct Bytes {
    Input* in;
    int count;
};

int nextByte(void* ctx, unsigned char* c, int) {
    Bytes& b = *static_cast<Bytes*>(ctx);
    if (b.count <= 0 || b.in->left == 0)
        return 0;
    b.count--;
    *c = b.in->byte();
    return 1;
}

// The 4GL key codes the front end or the OPTIONS keys can give.
const int namedKeys[] = {KC_UP,
                         KC_DOWN,
                         KC_LEFT,
                         KC_RIGHT,
                         KC_NEXTPAGE,
                         KC_PREVPAGE,
                         KC_HELP,
                         KC_INTERRUPT,
                         KC_INSERT,
                         KC_DELETE,
                         KC_ACCEPT,
                         KC_BACKSPACE,
                         KC_AUTONEXT,
                         KC_NEXTOPTION,
                         KC_NEXTFIELD,
                         KC_MENUENTER,
                         KC_FRONTDELETE,
                         KC_ARRAYGOTO,
                         KC_BUFFER,
                         256,
                         0,
                         -1,
                         32767,
                         -32768,
                         KC_F1};

std::string answerText;

// The next key: decoded terminal bytes, or a named key with the values of
// a front-end answer.
int nextKey(Input& in) {
    uint8_t how = in.byte();
    if (how < 160) {
        Bytes b{&in, how % 6 + 1};
        int why;
        keysReset();
        int k = keyDecode(nextByte, &b, &why);
        if (k < 0)
            return 0;
        if (k < 256)
            return k;
        const KeyValEntry* row = KeyVal::findWndNum(k);
        return row ? row->tovNum : 0;
    }
    int key = namedKeys[in.byte() % (sizeof namedKeys / sizeof namedKeys[0])];
    if (key == KC_F1)
        key += in.byte() % 80;
    Ui::nextOption = in.word();
    Ui::nextICur = in.word();
    Ui::nextLine = in.word();
    size_t n = in.byte() * 16u;
    answerText.assign(n, static_cast<char>(in.byte() | 0x20));
    Ui::uiAnswerValue = in.byte() & 1 ? answerText.c_str() : nullptr;
    return key;
}

char sink[1 << 16];

void checkBuffer() {
    if (eBuffSize < 0 || eBuffSize > EDIT_MAX || eLen() > eBuffSize)
        abort();
    if (eCol < 0 || eCol > eBuffSize)
        abort();
}

void editField(Input& in, Form* form) {
    int which = in.byte() % (sizeof fieldNames / sizeof fieldNames[0]);
    Variable& v = variables[which];
    v.type.ftInitField(&v.field, v.store);
    v.field.initNull();
    DialogF dialog;
    dialog.registerTarget(&v.field);
    int row = std::strcmp(fieldNames[which], "r") == 0 ? in.byte() % 2 : 0;
    if (dialog.registerFormField(fieldNames[which], row, 1) != 0)
        abort();
    Edit* e = dialog.fields;
    e->lfSetDefault();
    e->lfDisplay();
    dialog.setCurrFF(e);
    for (int n = 0; in.left > 0 && n < 400; n++) {
        switch (in.byte() % 12) {
            case 0:
                if (int rc = e->lfStore(); rc > 0)
                    abort();
                break;
            case 1:
                e->lfDisplay();
                break;
            case 2:
                e->lfBegin();
                break;
            case 3:
                e->lfStatusInput(in.byte() & 1);
                break;
            case 4:
                e->lfDisplayCursor();
                break;
            default: {
                int rc = e->lfEdit(nextKey(in));
                if (rc > ED_CHANGED)
                    abort();
                break;
            }
        }
        checkBuffer();
    }
    (void)form;
}

void runMenu(Input& in) {
    CField t("Menu");
    DialogMenu* menu = new DialogMenu(&t);
    int options = in.byte() % 9;
    for (int n = 1; n <= options; n++) {
        std::string name;
        size_t len = in.byte() % 12;
        if (in.byte() == 255)
            len = 300;  // wider than the line
        for (size_t i = 0; i < len; i++)
            name += static_cast<char>("abcAB xyz"[in.byte() % 9]);
        CField nameField(name.c_str()), comment("c");
        MenuField* mf = menu->menuRegisterCommand(n, &nameField, &comment, 0);
        if (in.byte() % 4 == 0) {
            mf->mfFlags |= MF_KEY_OPTION;
            menu->registerKey(in.byte(), n);
        }
    }
    menu->menuSetupKeys();
    menu->status = 0;
    menu->window = currWindow;
    menu->currOption = menu->gotoField(WALK_FIRST);
    for (int n = 0; in.left > 0 && n < 400; n++) {
        switch (in.byte() % 10) {
            case 0:
                if (menu->options)
                    menu->menuHideOption(menu->options->name.c_str());
                break;
            case 1:
                menu->menuShowOptionAll();
                break;
            case 2:
                menu->menuDisplay();
                windowRefresh();
                break;
            default:
                menu->useKey(nextKey(in));
                break;
        }
        if (menu->currOption && menu->currOption->hidden())
            abort();
    }
    delete menu;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        ready = true;
        fuzzFormsOnPath("/tmp/fuzz-dialogkeys-XXXXXX", {"fz.pzf"}, formFile, sizeof formFile - 1);
        setenv("TERMCAP", entry, 1);
        setenv("TERM", "f", 1);
        // An entry with "tc" falls back to the terminfo database: no infocmp here.
        setenv("PATH", "/nonexistent", 1);
        KeyVal::init();
        // An impossible state is a finding.
        msgInternalError = [](const char*, int) { abort(); };
    }
    Input in{data, size};
    uint32_t edits = PoolCounted<Edit>::cNew - PoolCounted<Edit>::cDelete;
    uint32_t keys = PoolCounted<Onkey>::cNew - PoolCounted<Onkey>::cDelete;
    uint32_t options = PoolCounted<MenuField>::cNew - PoolCounted<MenuField>::cDelete;
    uint32_t objects = PoolCounted<Obj>::cNew - PoolCounted<Obj>::cDelete;

    fuzzScreenStart(sink, sizeof sink);
    Form* form = nullptr;
    if (openForm(form, "fz", "fz") != 0)
        abort();
    currWindow->wDisplayForm("fz", 0x8000);
    editResetVerify();
    menuResetState();
    if (in.byte() & 1)
        editField(in, form);
    else
        runMenu(in);
    windowExit();
    twSetTerm();
    tcTrialEnd();
    Ui::uiAnswerValue = nullptr;

    if (PoolCounted<Edit>::cNew - PoolCounted<Edit>::cDelete != edits ||
        PoolCounted<Onkey>::cNew - PoolCounted<Onkey>::cDelete != keys ||
        PoolCounted<MenuField>::cNew - PoolCounted<MenuField>::cDelete != options ||
        PoolCounted<Obj>::cNew - PoolCounted<Obj>::cDelete != objects)
        abort();
    return 0;
}

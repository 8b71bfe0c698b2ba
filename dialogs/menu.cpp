/*
 * Runs the MENU statement: a DialogMenu holds a linked list of MenuField options in the order
 * rts_menu registered them, each with its event number. doDialog first returns the BEFORE MENU
 * event. It then draws the menu and reads keys through useKey until one yields an event in
 * currentEvent. The menu is drawn by menuStyle: as a ring line on the terminal (style 0) or as
 * front-end commands (styles 1 and 2). The typed letters in accSeq and the chosen option selMf are
 * shared by all menus. The hide, show and next-option builtins reach a menu through its handle.
 */
#include "dialogs/menu.h"
#include "dialogs/keyinput.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/msg.h"
#include "foundation/res.h"
#include "frontend/ui.h"
#include "pcode/help.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/errors.h"
#include "runtime/stack.h"
#include "screen/options.h"
#include "screen/window.h"
#include "terminal/keycodes.h"

namespace {

// The letters typed so far for first-letter selection, shared by all
// menus; at most 255 are kept.
char accSeq[256];
// Count of letters in accSeq. It is cleared by menuResetState and after every key that does not
// narrow a match.
int accLen = 0;
// The option chosen in the current run.
MenuField* selMf = nullptr;

// Drops trailing blanks, so "Add  " gives "Add"; an all-blank text gives "".
std::string clipped(const std::string& text) {
    size_t n = text.find_last_not_of(' ');
    return n == std::string::npos ? "" : text.substr(0, n + 1);
}

std::string textOf(Field* f) { return f ? std::string(f->tmpChar(0)) : std::string(); }

// Uses the low 16 bits of the window attribute. A value of 0x8000, like having no window, gives 0.
int attrOf(const TovWindow* w) {
    int a = w ? w->attribute & 0xFFFF : 0x8000;
    return a == 0x8000 ? 0 : a;
}

}  // namespace

// Forgets the shared typed letters and the chosen option.
void menuResetState() {
    accLen = 0;
    selMf = nullptr;
}

// --- matching --------------------------------------------------------------------------

int isacc(const char* name, const char* typed) {
    // True when name starts with typed, ignoring case; "qu" matches "Quit". The caller checks that
    // name is long enough.
    for (; *typed; name++, typed++)
        if (std::tolower(static_cast<unsigned char>(*name)) !=
            std::tolower(static_cast<unsigned char>(*typed)))
            return 0;
    return 1;
}

// Names are equal when they match ignoring case after trailing blanks are dropped; null counts as
// empty, so "Quit " equals "QUIT".
int menuFieldEq(const char* a, const char* b) {
    std::string x = clipped(a ? a : ""), y = clipped(b ? b : "");
    if (x.size() != y.size())
        return 0;
    for (size_t i = 0; i < x.size(); i++)
        if (std::tolower(static_cast<unsigned char>(x[i])) !=
            std::tolower(static_cast<unsigned char>(y[i])))
            return 0;
    return 1;
}

// First option from mf on that is not hidden; null when all the rest are hidden.
MenuField* firstVisible(MenuField* mf) {
    while (mf && mf->hidden())
        mf = mf->next;
    return mf;
}

void setCurrMf(DialogMenu* menu, MenuField* mf, int show) {
    menu->currOption = mf;
    if (!show)
        return;
    // The front end is told which option is selected; the terminal redraws the whole ring line.
    if (Ui::gui != 0) {
        if (mf)
            mf->giMenuField(GiCmd::MenuFieldSelect, menu);
    } else {
        menu->menuDisplay();
    }
}

// --- MenuField ----------------------------------------------------------------------------

MenuField::~MenuField() {
    // The rest of the list is cut off before each delete, so each option's own destructor finds no
    // list. The chain is freed in a loop, not by deep recursion.
    MenuField* rest = next;
    next = nullptr;
    while (rest) {
        MenuField* mf = rest;
        rest = mf->next;
        mf->next = nullptr;
        delete mf;
    }
}

void MenuField::displayMenuField(DialogMenu* menu, int highlighted, int column, int line,
                                 int room) {
    // Only the terminal style draws here; the front end draws options from commands.
    if (menu->menuStyle != 0)
        return;
    // The name is padded with one blank on each side and cut to room: "Quit" with room 4 shows "
    // Qui".
    std::string text = " " + name + " ";
    if (static_cast<int>(text.size()) > room)
        text.resize(static_cast<size_t>(std::max(room, 0)));
    int n = static_cast<int>(text.size());
    int a = attrOf(menu->window);
    // The current option is drawn with bit 0x10 of the attribute flipped, and its comment fills
    // the line below.
    if (highlighted)
        a ^= 0x10;
    wndDisplayField(line, column, n, a, text.c_str(), n);
    if (highlighted) {
        wndErase(line + 1, 1);
        int c = static_cast<int>(comment.size());
        wndDisplayField(line + 1, 0, c, attrOf(menu->window), comment.c_str(), c);
    }
}

int MenuField::giMenuField(GiCmd cmd, DialogMenu* menu) {
    if (Ui::gui == 0)
        return 0;
    // Fills the capability's template: S the style, c the comment, h the help number, i the event,
    // n the name. The command is sent only when filling succeeded.
    int rc = giExpand(giGetCap(cmd), [&](char code) -> int {
        switch (code) {
            case 'S':
                return giPutIde(menu->menuStyle == 1 ? "V" : "H");
            case 'c':
                return giPutStr(comment.c_str());
            case 'h':
                return giPutInt(help);
            case 'i':
                return giPutInt(event);
            case 'n':
                return giPutStr(name.c_str());
            default:
                return 0;
        }
    });
    return rc != 0 ? rc : giSendCmd();
}

// --- DialogMenu ---------------------------------------------------------------------------

DialogMenu::DialogMenu(Field* t) : title(textOf(t)) {
    window = nullptr;
    // On the front end the style is 1 when the resource says so, otherwise 2.
    if (Ui::gui != 0)
        menuStyle = Res::resGetNum("Menu.style") == 1 ? 1 : 2;
    menuLine = static_cast<int16_t>(optionsGet(OPT_MENU_LINE));
    lastAction = 0;
}

DialogMenu::~DialogMenu() {
    // The window locked by doDialog is freed here.
    if (window) {
        menuDestroy();
        windowUnlock(window);
    }
    // selMf is shared, so it is cleared if it points into this list, before the options are
    // deleted.
    for (MenuField* mf = options; mf; mf = mf->next)
        if (mf == selMf)
            selMf = nullptr;
    delete options;
    options = currOption = nullptr;
}

const char* DialogMenu::className() { return "Menu"; }

DialogMenu* DialogMenu::castDialogMenu() { return this; }

void DialogMenu::objDebug() {
    std::fprintf(stderr, "+MENU name=%s\n\r", title.c_str());
    for (MenuField* mf = options; mf; mf = mf->next)
        std::fprintf(stderr, "  -MF Value=%s Comment=%s Help=%d Hidden=%d\n\r", mf->name.c_str(),
                     mf->comment.c_str(), mf->help, mf->hidden() ? 1 : 0);
    std::fprintf(stderr, "}\n\r");
}

MenuField* DialogMenu::menuRegisterCommand(int event, Field* name, Field* comment, int help) {
    auto* mf = new MenuField;
    mf->event = static_cast<int16_t>(event);
    mf->help = static_cast<int16_t>(help);
    mf->name = textOf(name);
    mf->comment = textOf(comment);
    // Appending at the tail keeps options in the order they were registered, which is the order
    // shown and walked.
    MenuField** link = &options;
    while (*link)
        link = &(*link)->next;
    *link = mf;
    return mf;
}

MenuField* DialogMenu::findMF(const char* name) {
    // Hidden options are found too; the first name that matches wins.
    for (MenuField* mf = options; mf; mf = mf->next)
        if (menuFieldEq(mf->name.c_str(), name))
            return mf;
    return nullptr;
}

MenuField* DialogMenu::gotoField(WalkDir how) {
    switch (how) {
        case WALK_FIRST:
            return firstVisible(options);
        // Finds the visible option before the current one. From the first visible option it wraps
        // to the last: with A, B, C visible and A current, the result is C.
        case WALK_PREV: {
            MenuField* before = nullptr;
            MenuField* last = nullptr;
            for (MenuField* mf = options; mf; mf = mf->next) {
                if (mf->hidden())
                    continue;
                if (mf == currOption && last)
                    before = last;
                last = mf;
            }
            if (!currOption)
                return firstVisible(options);
            return before ? before : last;  // from the first it wraps to the last
        }
        // The next visible option after the current one, wrapping to the first.
        case WALK_NEXT: {
            if (!currOption)
                return firstVisible(options);
            MenuField* after = firstVisible(currOption->next);
            return after ? after : firstVisible(options);
        }
        default:
            return nullptr;
    }
}

void DialogMenu::menuHide(MenuField* mf, bool hide) {
    // Nothing changes when the option is already in the wanted state. Otherwise the event's keys
    // follow the option and a redraw is noted.
    if (mf->hidden() == hide)
        return;
    if (hide)
        mf->mfFlags |= MF_HIDDEN;
    else
        mf->mfFlags &= static_cast<uint8_t>(~MF_HIDDEN);
    keys.okHideEvent(mf->event, hide);
    menuFlags |= MENU_NEEDS_REDRAW;
}

int DialogMenu::menuHideOption(const char* name) {
    MenuField* mf = findMF(name);
    if (!mf) {
        rtsSetFormMsg(name ? name : "");
        return MENU_ERR_UNKNOWN;
    }
    menuHide(mf, true);
    // Hiding the current option moves the choice to the next visible option, wrapping. It becomes
    // null when nothing is left visible.
    if (currOption == mf) {
        MenuField* next = firstVisible(mf->next);
        currOption = next ? next : firstVisible(options);
    }
    return 0;
}

int DialogMenu::menuShowOption(const char* name) {
    MenuField* mf = findMF(name);
    if (!mf) {
        rtsSetFormMsg(name ? name : "");
        return MENU_ERR_UNKNOWN;
    }
    menuHide(mf, false);
    // A shown option becomes current when the menu had none, so the menu is not left empty.
    if (!currOption)
        currOption = mf;
    return 0;
}

int DialogMenu::menuHideOptionAll() {
    for (MenuField* mf = options; mf; mf = mf->next)
        menuHide(mf, true);
    currOption = nullptr;
    return 0;
}

int DialogMenu::menuShowOptionAll() {
    for (MenuField* mf = options; mf; mf = mf->next)
        menuHide(mf, false);
    currOption = firstVisible(options);
    return 0;
}

int DialogMenu::menuNextOption(const char* name) {
    MenuField* mf = findMF(name);
    if (!mf) {
        rtsSetFormMsg(name ? name : "");
        return MENU_ERR_NO_OPTION;
    }
    // A hidden option cannot become current.
    if (mf->hidden()) {
        rtsSetFormMsg(name ? name : "");
        return MENU_ERR_HIDDEN;
    }
    currOption = mf;
    return 0;
}

void DialogMenu::menuSetupKeys() {
    registerDefKeys();
    // Keys without text lose their label flag.
    for (Onkey* o = keys.first; o; o = o->next)
        if (!o->text)
            o->okFlags &= static_cast<uint8_t>(~OK_LABELLED);
    // One HELP key is registered if any option has a help number, before the list is sorted.
    for (MenuField* mf = options; mf; mf = mf->next)
        if (mf->help != 0) {
            registerKey(KC_HELP, -1);
            break;
        }
    keys.okSort();
}

// --- showing ---------------------------------------------------------------------------------

int DialogMenu::giMenu(GiCmd cmd) {
    if (Ui::gui == 0)
        return 0;
    bool active = menuFlags & MENU_ACTIVE;
    // Template letters: E and e the active state as a word and as 0/1, S the style, i the current
    // event or -1, n the title, y the menu line.
    int rc = giExpand(giGetCap(cmd), [&](char code) -> int {
        switch (code) {
            case 'E':
                return giPutIde(active ? "Active" : "Normal");
            case 'S':
                return giPutIde(menuStyle == 1 ? "V" : "H");
            case 'e':
                return giPutInt(active ? 1 : 0);
            case 'i':
                return giPutInt(currOption ? currOption->event : -1);
            case 'n':
                return giPutStr(title.c_str());
            case 'y':
                return giPutInt(menuLine);
            default:
                return 0;
        }
    });
    return rc != 0 ? rc : giSendCmd();
}

void DialogMenu::menuDisplay() {
    if (!window) {
        msgInternalError("i_menu", 420);
        return;
    }
    // Front-end styles send one create command for the menu and one per visible option; style 2 is
    // then made active.
    if (menuStyle != 0) {
        if (menuStyle == 1)
            OnkeyList::okList = nullptr;
        giMenu(GiCmd::MenuCreate);
        for (MenuField* mf = firstVisible(options); mf; mf = firstVisible(mf->next))
            mf->giMenuField(GiCmd::MenuFieldCreate, this);
        if (menuStyle == 2)
            giMenu(GiCmd::MenuActivate);
        else
            giSimple(GiCmd::ButtonFrameSeparate, nullptr);
    } else {
        std::string head = clipped(title);
        int t = static_cast<int>(head.size());
        int width = window->width;
        MenuField* first = firstVisible(options);
        MenuField* page = first;
        // Draws one page at a time starting at page. When the current option is not on it, the
        // next page starts at the first option that did not fit. The loop ends on the page that
        // holds the current option, or when every option has been drawn.
        for (;;) {
            wndErase(menuLine, 1);
            wndDisplayField(menuLine, 0, t, attrOf(window), head.c_str(), t);
            wndDisplayField(menuLine, t, 1, attrOf(window), ":", 1);
            cursorColumn = static_cast<int16_t>(t + 1);
            int column = t + 3;
            if (page != first) {
                wndDisplayField(menuLine, column, 5, attrOf(window), " ... ", 5);
                column = t + 8;
            }
            // Limit is the full width when everything left fits, otherwise 7 less to leave room
            // for the " ... " mark. Title "Main" gives column 7; with width 80, options totalling
            // 60 give limit 80, and totalling 90 give limit 73.
            long remaining = 0;
            for (MenuField* mf = page; mf; mf = firstVisible(mf->next))
                remaining += static_cast<long>(mf->name.size()) + 2;
            int limit = column + remaining <= width ? width : width - 7;
            bool holdsCurrent = false;
            MenuField* mf = page;
            for (bool firstOnPage = true; mf; mf = firstVisible(mf->next), firstOnPage = false) {
                int w = static_cast<int>(mf->name.size()) + 2;
                // An option that does not fit closes the page with a " ... " mark, unless it is
                // the first option on the page.
                if (column + w > limit && !firstOnPage) {
                    wndDisplayField(menuLine, column + 1, 5, attrOf(window), " ... ", 5);
                    break;
                }
                // An option wider than the whole line is shown cut, alone
                // on its page, so that every page shows at least one.
                int room = std::min(w, std::max(limit - column, 1));
                mf->displayMenuField(this, mf == currOption, column, menuLine, room);
                if (mf == currOption)
                    holdsCurrent = true;
                column += std::min(w, room);
            }
            if (holdsCurrent || !mf)
                break;
            page = mf;
        }
    }
    // window->menu records which menu the window shows; doDialog uses it to decide whether to
    // redraw.
    menuFlags &= static_cast<uint8_t>(~MENU_NEEDS_REDRAW);
    window->menu = this;
}

void DialogMenu::menuDestroy() {
    if (!window)
        return;
    windowSelect(window);
    // The front-end menu is destroyed only when the window still shows this menu.
    if (window->menu == this) {
        window->menu = nullptr;
        giMenu(GiCmd::MenuDestroy);
    }
}

void menuWindowDestroy(DialogMenu* menu) {
    if (menu)
        menu->giMenu(GiCmd::MenuDestroy);
}

void menuWindowDisplay(DialogMenu* menu) {
    if (menu && menu->window)
        menu->menuDisplay();
}

// --- running ---------------------------------------------------------------------------------

int DialogMenu::useKey(int key) {
    // Returns 1 when the key ends the wait (help shown, a user key, or an option chosen) and 0 to
    // read another key.
    currentEvent = 0;
    if (virtualKey(key) == KC_HELP && currOption && currOption->help != 0) {
        Help::helpShow(currOption->help);
        return 1;
    }
    // User keys are tried only when no letters are pending, so a letter that narrows a match is
    // not taken by ON KEY.
    if (accLen == 0 && testUserKey(key))
        return 1;
    auto choose = [&](MenuField* mf) {
        currOption = mf;
        selMf = mf;
        currentEvent = mf->event;
    };
    auto byEvent = [&](int event) -> MenuField* {
        for (MenuField* mf = options; mf; mf = mf->next)
            if (mf->event == event && !mf->hidden())
                return mf;
        return nullptr;
    };
    switch (key) {
        case KC_RETURN:
            if (currOption)
                choose(currOption);
            break;
        case KC_SPACE:
        case KC_DOWN:
        case KC_RIGHT:
            currOption = gotoField(WALK_NEXT);
            break;
        case KC_UP:
        case KC_LEFT:
            currOption = gotoField(WALK_PREV);
            break;
        // An option the front end picks by event is chosen; MENUENTER only moves the highlight to
        // it.
        case KC_NEXTOPTION:
            // An option the menu does not have is ignored.
            if (MenuField* mf = byEvent(Ui::nextOption))
                choose(mf);
            break;
        case KC_MENUENTER:
            if (MenuField* mf = byEvent(Ui::nextOption))
                currOption = mf;
            break;
        default: {
            // Printable bytes 33 to 255 choose by first letters; any other key does nothing.
            if (key < 33 || key > 255)
                break;
            if (accLen >= static_cast<int>(sizeof accSeq) - 1) {
                accLen = 0;  // no option has so long a name: start again
                Ui::bell();
                return 0;
            }
            accSeq[accLen++] = static_cast<char>(key);
            accSeq[accLen] = '\0';
            MenuField* match = nullptr;
            int count = 0;
            // Hidden and key-only options cannot be chosen by letters. With Add, Append and Quit,
            // "a" matches two options and highlights Add; "ap" then chooses Append.
            for (MenuField* mf = options; mf; mf = mf->next) {
                if (mf->mfFlags & (MF_HIDDEN | MF_KEY_OPTION))
                    continue;
                if (mf->name.size() >= static_cast<size_t>(accLen) &&
                    isacc(mf->name.c_str(), accSeq)) {
                    if (!match)
                        match = mf;
                    count++;
                }
            }
            if (count >= 2) {
                currOption = match;
                return 0;  // the letters stay: the next one narrows the choice
            }
            if (count == 1) {
                choose(match);
            } else {
                // No match clears the letters and rings the bell.
                accLen = 0;
                Ui::bell();
                return 0;
            }
            break;
        }
    }
    // Every key that is not a pending partial match clears the letters.
    accLen = 0;
    return currentEvent != 0 ? 1 : 0;
}

int DialogMenu::doDialog() {
    // An earlier read error stays in status and is returned again.
    if (status != 0)
        return status;
    selMf = nullptr;
    currentEvent = 0;
    while (currentEvent == 0) {
        // The first call highlights the first visible option and returns the BEFORE MENU event.
        // When that event is 0 the loop goes straight to reading keys.
        if (lastAction == 0) {
            currOption = gotoField(WALK_FIRST);
            if (!currOption) {
                currentEvent = -1;  // nothing to choose: the statement ends
                return 0;
            }
            lastAction = 1;
            currentEvent = events[ACT_BEFORE];
            continue;
        }
        for (;;) {
            // The current window is taken and locked on the first read; the destructor unlocks it.
            if (!window) {
                window = currWindow;
                windowLock(window);
            }
            if (window != currWindow)
                windowSelect(window);
            // Style 1 redraws unless the window shows this menu, nothing is pending and the key
            // list is this menu's. Style 2 redraws when something is pending or the window shows
            // another menu. The terminal always redraws.
            bool redraw = true;
            if (menuStyle == 1)
                redraw = !(window->menu == this && !(menuFlags & MENU_NEEDS_REDRAW) &&
                           OnkeyList::okList == &keys);
            else if (menuStyle == 2)
                redraw = (menuFlags & MENU_NEEDS_REDRAW) || window->menu != this;
            if (redraw)
                menuDisplay();
            menuFlags |= MENU_ACTIVE;
            if (menuStyle != 0)
                giMenu(GiCmd::MenuActivate);
            keys.okDisplay(0);
            setCurrMf(this, currOption, 1);
            if (int rc = windowRefresh())
                return rc;
            wndSetCursor(menuLine, cursorColumn);
            int key = Ui::inkey(nullptr);
            Dialog::dialogLastKey = key;
            // A negative key is kept in status so later calls end at once.
            if (key < 0) {
                status = static_cast<int16_t>(key);
                return key;
            }
            if (useKey(key))
                break;
        }
        // Clearing MENU_ACTIVE first makes the activate command tell the front end the menu is
        // inactive.
        if (menuStyle == 2 && (menuFlags & MENU_ACTIVE)) {
            menuFlags &= static_cast<uint8_t>(~MENU_ACTIVE);
            giMenu(GiCmd::MenuActivate);
        }
        if (selMf)
            selMf->giMenuField(GiCmd::MenuFieldChoose, this);
    }
    return windowRefresh();
}

// --- builtins --------------------------------------------------------------------------------

int rts_menu(int nargs) {
    // Arguments are popped in reverse: the item list, then the title, then the handle.
    builtinArgs(nargs, 3, "r_dialog", __LINE__);
    ArgList items;
    op_popArg_ArgList(items);
    Field* titleField = nullptr;
    op_popArg_FieldP(titleField);
    std::string titleText = titleField ? titleField->tmpChar(0) : "";
    Obj** handle = nullptr;
    op_popArg_ObjectPP(handle);
    if (!handle) {
        msgInternalError("r_dialog", __LINE__);
        return 0;
    }
    int rc = windowConnect();
    if (rc != 0) {
        builtinRaise(rc);
        return 0;
    }
    // Any dialog already in the handle is destroyed before the new menu takes its place.
    dialogDestroyHandle(handle);
    CField t(titleText.c_str());
    auto* menu = new DialogMenu(&t);
    *handle = menu;
    int n = 1;
    // n counts items, not arguments, so the extra fields an item takes do not raise it. For 0,
    // then 2 "Add" "c" 0, then 1 keys, the events are 1, 2 and 3.
    for (Field* f = *items; f; f = *++items, n++) {
        int code = f->the_short();
        switch (code) {
            case 0:
                menu->events[ACT_BEFORE] = static_cast<int16_t>(n);
                break;
            case 1: {
                Field* names = *++items;
                if (!names)
                    break;
                registerKeys(menu, names, n);
                break;
            }
            case 2:
            case 3: {
                Field* names = code == 3 ? *++items : nullptr;
                Field* name = *++items;
                Field* comment = name ? *++items : nullptr;
                Field* help = comment ? *++items : nullptr;
                // An item that ends before its help number registers no option.
                if (!help)
                    break;
                MenuField* mf = menu->menuRegisterCommand(n, name, comment, help->the_short());
                if (code == 3) {
                    mf->mfFlags |= MF_KEY_OPTION;
                    registerKeys(menu, names, n);
                }
                break;
            }
            default:
                msgInternalError("r_dialog", __LINE__);
                break;
        }
    }
    // Keys are set up after every option exists, so the HELP check sees all help numbers.
    menu->menuSetupKeys();
    menu->status = 0;
    return 0;
}

namespace {

// The option builtins: every name of the list; the last failure is
// raised after all.
int eachOption(int nargs, int line, int (DialogMenu::*op)(const char*)) {
    // Every name is tried even after a failure; only the last failure's name and code are raised.
    builtinArgs(nargs, 2, "r_dialog", line);
    ArgList names;
    op_popArg_ArgList(names);
    Obj** handle = nullptr;
    op_popArg_ObjectPP(handle);
    DialogMenu* menu = idToMenu(handle);
    // With no menu for the handle, nothing is done.
    if (!menu)
        return 0;
    int last = 0;
    std::string failed;
    for (Field* f = *names; f; f = *++names) {
        std::string name = f->tmpChar(0);
        if (int rc = (menu->*op)(name.c_str())) {
            last = rc;
            failed = name;
        }
    }
    if (last != 0) {
        rtsSetFormMsg(failed.c_str());
        builtinRaise(last);
    }
    return 0;
}

int allOptions(int nargs, int line, int (DialogMenu::*op)()) {
    builtinArgs(nargs, 1, "r_dialog", line);
    Obj** handle = nullptr;
    op_popArg_ObjectPP(handle);
    if (DialogMenu* menu = idToMenu(handle))
        (menu->*op)();
    return 0;
}

}  // namespace

int rts_menuHideOption(int nargs) {
    return eachOption(nargs, __LINE__, &DialogMenu::menuHideOption);
}

int rts_menuShowOption(int nargs) {
    return eachOption(nargs, __LINE__, &DialogMenu::menuShowOption);
}

int rts_menuHideOptionAll(int nargs) {
    return allOptions(nargs, __LINE__, &DialogMenu::menuHideOptionAll);
}

int rts_menuShowOptionAll(int nargs) {
    return allOptions(nargs, __LINE__, &DialogMenu::menuShowOptionAll);
}

int rts_menuNextOption(int nargs) {
    builtinArgs(nargs, 2, "r_dialog", __LINE__);
    Field* nameField = nullptr;
    op_popArg_FieldP(nameField);
    std::string name = nameField ? nameField->tmpChar(0) : "";
    Obj** handle = nullptr;
    op_popArg_ObjectPP(handle);
    DialogMenu* menu = idToMenu(handle);
    if (!menu)
        return 0;
    // A failure for the one name is raised with the message menuNextOption set.
    if (int rc = menu->menuNextOption(name.c_str()))
        builtinRaise(rc);
    return 0;
}

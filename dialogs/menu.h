// MENU: a ring menu of a title and a row of options in the menu line of
// the current window (on the terminal), or a menu on the graphical front
// end. The user moves the highlight with the arrow keys or the space bar,
// chooses with Return or by typing the first letters of an option; the
// chosen option's COMMAND block runs and the menu comes back.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/dialog.h"
#include "frontend/gicmd.h"

class DialogMenu;

// mfFlags bits.
constexpr uint8_t MF_KEY_OPTION = 0x02;  // the option has its own keys (COMMAND KEY)
constexpr uint8_t MF_HIDDEN = 0x04;

// Errors of the option statements.
constexpr int MENU_ERR_NO_OPTION = -1133;  // NEXT OPTION to an unknown option
constexpr int MENU_ERR_HIDDEN = -1140;     // NEXT OPTION to a hidden option
constexpr int MENU_ERR_UNKNOWN = -1168;    // HIDE or SHOW OPTION of an unknown option

class MenuField : public PoolCounted<MenuField> {
public:
    MenuField* next = nullptr;
    uint8_t mfFlags = 0;
    int16_t event = 0;    // the event of its COMMAND block
    int16_t help = 0;     // HELP message number, 0 none
    std::string name;     // the option text (a copy of the program's value)
    std::string comment;  // its comment

    MenuField() = default;
    // Destroys the options after it too.
    ~MenuField();
    MenuField(const MenuField&) = delete;
    MenuField& operator=(const MenuField&) = delete;

    // Draws the option at (line, column) of the current window, reverse
    // when highlighted, its comment on the line below.
    void displayMenuField(DialogMenu* menu, int highlighted, int column, int line, int room);
    // Sends a front-end command for the option: 0 or the send error.
    int giMenuField(GiCmd cmd, DialogMenu* menu);
    bool hidden() const { return mfFlags & MF_HIDDEN; }
};

// menuFlags bits.
constexpr uint8_t MENU_NEEDS_REDRAW = 0x01;
constexpr uint8_t MENU_ACTIVE = 0x02;

class DialogMenu : public Dialog {
public:
    int menuStyle = 0;  // 0 terminal; front end: 1 vertical, 2 horizontal
    int16_t menuLine = 0;
    int16_t cursorColumn = 0;
    uint8_t menuFlags = 0;
    std::string title;  // a copy of the program's value
    MenuField* options = nullptr;
    MenuField* currOption = nullptr;

    explicit DialogMenu(Field* title);
    ~DialogMenu() override;

    const char* className() override;
    DialogMenu* castDialogMenu() override;
    void objDebug() override;
    int doDialog() override;

    MenuField* menuRegisterCommand(int event, Field* name, Field* comment, int help);
    int menuNextOption(const char* name);
    int menuHideOption(const char* name);
    int menuShowOption(const char* name);
    int menuHideOptionAll();
    int menuShowOptionAll();
    void menuDisplay();
    void menuDestroy();
    // 1 when the key was consumed with an event or a help display, 0 to
    // read the next key.
    int useKey(int key);
    // The first visible option, or the visible one before or after the
    // current option (wrapping); WALK_FIRST, WALK_PREV or WALK_NEXT.
    MenuField* gotoField(WalkDir how);
    MenuField* findMF(const char* name);
    void menuSetupKeys();
    void menuHide(MenuField* option, bool hide);
    int giMenu(GiCmd cmd);
};

// First-letter matching: 1 when the option's name starts with the typed
// letters, case ignored.
int isacc(const char* name, const char* typed);
// Option names equal apart from the case of letters and trailing blanks.
int menuFieldEq(const char* a, const char* b);
// The first option from mf on that is not hidden, or null.
MenuField* firstVisible(MenuField* mf);
// Highlights an option (shown at once when show is set).
void setCurrMf(DialogMenu* menu, MenuField* mf, int show);
// Forgets the letters typed and the option chosen (tests).
void menuResetState();

// MENU: handle, title, items.
int rts_menu(int nargs);
// HIDE/SHOW OPTION (names or ALL), NEXT OPTION.
int rts_menuHideOption(int nargs);
int rts_menuShowOption(int nargs);
int rts_menuHideOptionAll(int nargs);
int rts_menuShowOptionAll(int nargs);
int rts_menuNextOption(int nargs);

// The window layer's hooks: a window's menu destroyed or shown again.
void menuWindowDestroy(DialogMenu* menu);
void menuWindowDisplay(DialogMenu* menu);

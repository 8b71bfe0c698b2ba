#include "screen/febuiltins.h"

#include <cstdint>
#include <cstring>

#include "foundation/file.h"
#include "frontend/gicmd.h"
#include "frontend/ui.h"
#include "frontend/uilink.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/stack.h"
#include "screen/window.h"
#include "terminal/keyval.h"

namespace {

// With the front end on: the screen connected (its failure raised); false
// on the terminal or after a failure.
bool frontEnd() {
    if (Ui::gui == 0)
        return false;
    int rc = windowConnect();
    builtinRaise(rc);
    return rc == 0;
}

// The end of a button command: its send error, else that of flushing the
// output so that the button shows at once; raised when not 0.
void buttonSent(int rc) {
    if (rc == 0)
        rc = giSendCmd();
    if (rc == 0)
        rc = Ui::flushinterface();
    builtinRaise(rc);
}

}  // namespace

std::string sourceLoadedName(const char* file) {
    const char* name = File::namePart(file);
    return std::string(name ? name : "") + "_loaded";
}

int tov_uisendcommand(int nargs) {
    builtinArgs(nargs, 1, "r_ext", __LINE__);
    std::string text = op_popArg_text();
    if (frontEnd())
        Ui::sendCommand(("catch { " + text + " }").c_str());
    return 0;
}

// A script file goes to each front end once: the front end keeps the mark
// "<name>_loaded" set to 1 once it has it.
int tov_uisendsource(int nargs) {
    builtinArgs(nargs, 1, "r_ext", __LINE__);
    std::string file = op_popArg_text();
    if (!frontEnd())
        return 0;
    std::string mark = sourceLoadedName(file.c_str());
    if (std::strcmp(Ui::retrieve(mark.c_str()), "1") == 0)
        return 0;
    // The mark is a word of its own whatever the file is called.
    int rc = ms_send("set ", -1);
    if (rc == 0)
        rc = giPutIde(mark.c_str());
    if (rc == 0)
        rc = ms_send(" 1", -1);
    if (rc == 0)
        rc = giSendCmd();
    if (rc == 0 && Ui::sendSource(file.c_str()) < 0)
        rc = UI_ERR_SCRIPT;
    builtinRaise(rc);
    return 0;
}

// The template of ButtonCreate: %l the label as a quoted text, %n the
// key's front-end name (the name itself when the key table lacks it).
int button_F_create(int nargs) {
    builtinArgs(nargs, 2, "r_ext", __LINE__);
    std::string key = op_popArg_text();
    std::string label = op_popArg_text();
    if (!frontEnd())
        return 0;
    const KeyValEntry* row = KeyVal::findTovName(key.c_str());
    const char* name = row && row->tclName ? row->tclName : key.c_str();
    buttonSent(giExpand(giGetCap(GiCmd::ButtonCreate), [&](char code) -> int {
        switch (code) {
            case 'l':
                return giPutStr(label.c_str());
            case 'n':
                return giPutIde(name);
            default:
                return 0;
        }
    }));
    return 0;
}

// The template of ButtonFrameCreate without any of its codes.
int button_F_init(int nargs) {
    builtinArgs(nargs, 0, "r_ext", __LINE__);
    if (!frontEnd())
        return 0;
    buttonSent(giExpand(giGetCap(GiCmd::ButtonFrameCreate), [](char) { return 0; }));
    return 0;
}

int tov_uiretrieve(int nargs) {
    builtinArgs(nargs, 1, "r_ext", __LINE__);
    std::string name = op_popArg_text();
    op_pushVal_char(frontEnd() ? Ui::retrieve(name.c_str()) : "");
    return 1;
}

int tov_scrollbarcurr(int nargs) {
    builtinArgs(nargs, 0, "r_ext", __LINE__);
    op_pushVal_short(static_cast<int16_t>(Ui::nextOption));
    return 1;
}

int tov_button_x(int nargs) {
    builtinArgs(nargs, 0, "r_ext", __LINE__);
    op_pushVal_short(static_cast<int16_t>(Ui::nextICur));
    return 1;
}

int tov_button_y(int nargs) {
    builtinArgs(nargs, 0, "r_ext", __LINE__);
    op_pushVal_short(static_cast<int16_t>(Ui::nextLine + 1));
    return 1;
}

int tov_button_field(int nargs) {
    builtinArgs(nargs, 0, "r_ext", __LINE__);
    op_pushVal_char(Ui::nextField ? Ui::nextField : "");
    return 1;
}

int tov_setsize(int nargs) {
    builtinArgs(nargs, 2, "r_ext", __LINE__);
    int32_t height = op_popArg_int(), width = op_popArg_int();
    if (frontEnd())
        setScreenSize(height, width);
    return 0;
}

int tov_settitle(int nargs) {
    builtinArgs(nargs, 1, "r_ext", __LINE__);
    std::string title = op_popArg_text();
    if (frontEnd())
        setScreenTitle(title.c_str());
    return 0;
}

// The front-end command set: the 69 commands the runner sends to the
// graphical front end. Each command's name is also its key in the
// interface file, whose value is the command's template. Also the encoding
// of command lines: the template expanders and the primitives with which
// every sender writes values, and the sending of a front-end script.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "frontend/uilink.h"

enum class GiCmd : int {
    ButtonCreate,
    ButtonFrameCreate,
    ButtonFrameDestroy,
    ButtonFrameSeparate,
    ButtonSet,
    DisplayAt,
    DisplayComment,
    DisplayError,
    DisplayLabel,
    DisplayLine,
    DisplayBox,
    DisplayMessage,
    ClearToEol,
    EntryActivate,
    EntryConfigure,
    EntryCreate,
    EntryCursor,
    EntrySelect,
    EntrySet,
    ErrorDestroy,
    FormDisplay,
    FormSelect,
    GuiConfig,
    GuiConnect,
    GuiScriptVersion,
    GuiServerVersion,
    ListActivate,
    ListCreate,
    ListCursor,
    ListSelect,
    ListScroll,
    ListSet,
    MenuActivate,
    MenuCreate,
    MenuDestroy,
    MenuFieldChoose,
    MenuFieldCreate,
    MenuFieldSelect,
    PdmCreate,
    PdmDestroy,
    PromptCreate,
    PromptDestroy,
    PromptSet,
    QueryCreate,
    QueryDestroy,
    QueryEdit,
    Retrieve,
    ScrollBarConfigure,
    ScrollBarCreate,
    ScrollBarDestroy,
    TaskBell,
    TaskClose,
    TaskModeText,
    TaskOpen,
    TaskSelect,
    TaskConfigure,
    TermSelect,
    WindowClear,
    WindowClose,
    WindowOpen,
    WindowSelect,
    ScreenTitle,
    ScreenSize,
    ReportBegin,
    ReportPageBegin,
    ReportRow,
    ReportPageEnd,
    ReportEnd,
    TaskWait,
};

constexpr int giCmdCount = 69;
static_assert(static_cast<int>(GiCmd::TaskWait) == giCmdCount - 1);

// The name of a command (its resource key in the interface file).
const char* giCmdName(GiCmd cmd);

// The command of a name, or -1 when no command has that name.
int giCmdLookup(const char* name);

// The template of a command as the interface file gave it; null before the
// interface file was loaded.
const char* giGetCap(GiCmd cmd);

// Sets the template of a command (the interface loader does this).
void giSetCap(GiCmd cmd, const char* text);

// --- encoding -----------------------------------------------------------------

// The resource of key (Res::resGet).
const char* giGetRes(const char* key);

// Primitives: each appends to the output buffer and returns 0 or the error
// of the send. giPutInt "%d"; giPutDbl "%.15g"; giPutChar the byte as it
// is; giPutColor the colour name of n & 7.
int giPutInt(int n);
int giPutDbl(double d);
int giPutChar(char c);
int giPutColor(int n);
// The attribute codes of a text or an entry from a 4GL attribute word: c
// the colour name, B blink, R reverse, U underline, N the no-attribute bit,
// H highlight, A any attribute; another code puts nothing and gives 0.
int giPutAttribute(char code, int attribute);
// An identifier: each byte as it is, with a backslash before the bytes
// that Tcl would read as syntax or a word break; a newline is left out; a
// null or empty text is a backslash and a blank.
int giPutIde(const char* text);
// A quoted text: each byte mapped through Ui::charTableOut, a newline
// (after mapping) left out, syntax bytes escaped, all within double quotes.
int giPutStr(const char* text);
// The newline that ends a command.
int giSendCmd();

// The colour names by colour number.
const char* giColorName(int n);

// Expands a template: each "%" and letter becomes fill(letter) (which sends
// nothing for a letter that its sender does not know; it returns 0 or a
// send error); other bytes are sent as they are; a "%" at the end ends it.
// The line is not ended. Returns 0 or the first send error.
template <class Fill>
int giExpand(const char* tmpl, Fill fill);

// Sends the template of cmd with the codes of the program's context (see
// gicmd.cpp) and arg for %n, and ends the line; 0 at once on the terminal.
int giSimple(GiCmd cmd, const char* arg);
// Sends the template of cmd with the codes of a text at (line, column)
// with attribute (see gicmd.cpp), and ends the line; 0 at once on the
// terminal. unused has no effect.
int giDisplay(GiCmd cmd, const char* text, int line, int column, int attribute, int unused);

// One value of sendRessTcl: the code letter, its type name ("Str", "Int",
// "Char" or "Color") and the value (text for "Str", num for the others).
struct GiValue {
    char code;
    const char* type;
    const char* text;
    int num;
};
constexpr int giValueMax = 31;
// Expands the template held by the resource key with the values (at most
// giValueMax; a letter with no value sends nothing) and ends the line.
// Nothing on the terminal; a missing resource is fatal (-1901).
int sendRessTcl(const char* key, int count, const GiValue* values);

// The longest command line that Ui::sendSource builds.
constexpr size_t giSourceCommandMax = size_t(1) << 20;

// Splits a front-end script (the file's bytes) into the command lines that
// Ui::sendSource sends; false when one would be longer than
// giSourceCommandMax.
bool giSourceCommands(const std::string& text, std::vector<std::string>& commands);

// --- template definitions ---------------------------------------------------------

template <class Fill>
int giExpand(const char* tmpl, Fill fill) {
    if (!tmpl)
        return 0;
    const char* run = tmpl;
    for (const char* p = tmpl;; p++) {
        if (*p != '%' && *p != '\0')
            continue;
        if (p > run) {
            int rc = ms_send(run, p - run);
            if (rc != 0)
                return rc;
        }
        if (*p == '\0' || p[1] == '\0')
            return 0;
        int rc = fill(*++p);
        if (rc != 0)
            return rc;
        run = p + 1;
    }
}

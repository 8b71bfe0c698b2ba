// The front-end command set: the 69 commands the runner sends to the
// graphical front end. Each command's name is also its key in the
// interface file, whose value is the command's template.
#pragma once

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

#include "frontend/gicmd.h"

#include <cstring>

// Indexed by command number; the order is fixed by the wire protocol.
static const char* const cmdNames[] = {
    "ButtonCreate",     "ButtonFrameCreate", "ButtonFrameDestroy", "ButtonFrameSeparate",
    "ButtonSet",        "DisplayAt",         "DisplayComment",     "DisplayError",
    "DisplayLabel",     "DisplayLine",       "DisplayBox",         "DisplayMessage",
    "ClearToEol",       "EntryActivate",     "EntryConfigure",     "EntryCreate",
    "EntryCursor",      "EntrySelect",       "EntrySet",           "ErrorDestroy",
    "FormDisplay",      "FormSelect",        "GuiConfig",          "GuiConnect",
    "GuiScriptVersion", "GuiServerVersion",  "ListActivate",       "ListCreate",
    "ListCursor",       "ListSelect",        "ListScroll",         "ListSet",
    "MenuActivate",     "MenuCreate",        "MenuDestroy",        "MenuFieldChoose",
    "MenuFieldCreate",  "MenuFieldSelect",   "PdmCreate",          "PdmDestroy",
    "PromptCreate",     "PromptDestroy",     "PromptSet",          "QueryCreate",
    "QueryDestroy",     "QueryEdit",         "Retrieve",           "ScrollBarConfigure",
    "ScrollBarCreate",  "ScrollBarDestroy",  "TaskBell",           "TaskClose",
    "TaskModeText",     "TaskOpen",          "TaskSelect",         "TaskConfigure",
    "TermSelect",       "WindowClear",       "WindowClose",        "WindowOpen",
    "WindowSelect",     "ScreenTitle",       "ScreenSize",         "ReportBegin",
    "ReportPageBegin",  "ReportRow",         "ReportPageEnd",      "ReportEnd",
    "TaskWait",
};
static_assert(sizeof cmdNames / sizeof cmdNames[0] == giCmdCount);

// The templates (cmdList), filled by the interface loader.
static const char* cmdTemplates[giCmdCount];

static int index(GiCmd cmd) {
    int i = static_cast<int>(cmd);
    return i >= 0 && i < giCmdCount ? i : -1;
}

const char* giCmdName(GiCmd cmd) {
    int i = index(cmd);
    return i < 0 ? nullptr : cmdNames[i];
}

int giCmdLookup(const char* name) {
    if (!name)
        return -1;
    for (int i = 0; i < giCmdCount; i++)
        if (std::strcmp(cmdNames[i], name) == 0)
            return i;
    return -1;
}

const char* giGetCap(GiCmd cmd) {
    int i = index(cmd);
    return i < 0 ? nullptr : cmdTemplates[i];
}

void giSetCap(GiCmd cmd, const char* text) {
    int i = index(cmd);
    if (i >= 0)
        cmdTemplates[i] = text;
}

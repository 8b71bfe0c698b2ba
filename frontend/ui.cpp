#include "frontend/ui.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/file.h"
#include "foundation/msg.h"
#include "foundation/res.h"
#include "frontend/gicmd.h"
#include "runtime/progenv.h"

int Ui::gui = 0;
int32_t Ui::taskId = 0;
int32_t Ui::windowId = 0;
unsigned char Ui::charTableIn[256];
unsigned char Ui::charTableOut[256];
int Ui::uiWindowMode = 0;
void (*Ui::termRelease)() = nullptr;
void (*Ui::termEnd)() = nullptr;
void (*Ui::guiRelease)() = nullptr;
void (*Ui::guiEnd)() = nullptr;

char uiFillChar = ' ';
const char* tclScriptName = nullptr;

static constexpr int uiFillByte = 25;

// --- resource files ------------------------------------------------------------

const char* giExpandDefaults(const char* text) {
    static std::string out;
    out = text ? text : "";
    if (out.empty() || out[0] != '$')
        return out.c_str();
    size_t slash = out.find('/');
    std::string name = out.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const char* value = std::getenv(name.c_str());
    if (!value)
        return out.c_str();
    std::string rest = slash == std::string::npos ? "" : out.substr(slash + 1);
    out = value;
    if (slash != std::string::npos && !rest.empty())
        out += "/" + rest;
    return out.c_str();
}

int giTakeTemplates(const char** missing) {
    const char* version = Res::resGet("ResVersion");
    if (!version || std::strcmp(version, "1.0") != 0)
        return UI_ERR_RES_VERSION;
    for (int i = 0; i < giCmdCount; i++) {
        GiCmd cmd = static_cast<GiCmd>(i);
        const char* text = Res::resGet(giCmdName(cmd));
        if (!text) {
            if (missing)
                *missing = giCmdName(cmd);
            return UI_ERR_NO_TEMPLATE;
        }
        giSetCap(cmd, text);
    }
    return 0;
}

void initInterface(const char* name) {
    std::string path = std::string(rtsResDir()) + "/" + name;
    if (Res::resLoad(path.c_str(), 0) != 0)
        msgSysError(UI_ERR_INTERFACE, path.c_str());
    const char* missing = nullptr;
    int rc = giTakeTemplates(&missing);
    if (rc == UI_ERR_RES_VERSION)
        msgError(UI_ERR_RES_VERSION, path.c_str(), "1.0");
    if (rc == UI_ERR_NO_TEMPLATE)
        msgError(UI_ERR_NO_TEMPLATE, missing);
    const char* script = Res::resGet("tovrun.scriptName");
    if (!script || !*script)
        script = "quant.tcl";
    static std::string scriptPath;
    scriptPath = rtsInstallPath((std::string("etc/") + script).c_str());
    tclScriptName = scriptPath.c_str();
}

void giInit() {
    std::string profile = rtsInstallPath("etc/tovprofile");
    if (Res::resLoad(profile.c_str(), 0) != 0)
        msgSysError(UI_ERR_PROFILE, profile.c_str());

    const char* own = std::getenv("TOVPROFILE");
    if (own && *own && Res::resLoad(own, 0) != 0)
        msgSysError(UI_ERR_OWN_PROFILE, own);

    const char* defaults = Res::resGet("tovrun.defaults");
    if (defaults) {
        std::string dir = giExpandDefaults(defaults);
        if (access(dir.c_str(), R_OK) != 0)
            msgSysError(UI_ERR_DEFAULTS_DIR, dir.c_str());
        std::string file = dir + "/" + rtsProgName();
        Res::resLoad(file.c_str(), 0);  // a program without its own file is fine
    }

    const char* iface = Res::resGet("tovrun.interface");
    if (!iface || !*iface)
        iface = "quant.res";
    initInterface(iface);
}

// --- interface mode --------------------------------------------------------------

int Ui::setCharTable(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return UI_ERR_CHAR_TABLE;
    unsigned char table[512];
    size_t n = std::fread(table, 1, sizeof table, f);
    std::fclose(f);
    if (n != sizeof table)
        return UI_ERR_CHAR_TABLE;
    std::memcpy(charTableIn, table, 256);
    std::memcpy(charTableOut, table + 256, 256);
    charTableOut[uiFillByte] = static_cast<unsigned char>(uiFillChar);
    return 0;
}

void Ui::initGui(const char* text) {
    for (int i = 0; i < 256; i++)
        charTableIn[i] = charTableOut[i] = static_cast<unsigned char>(i);
    charTableOut[static_cast<unsigned char>('\n')] = ' ';
    charTableOut[uiFillByte] = static_cast<unsigned char>(uiFillChar);

    const char* table = Res::resGet("gui.chartable");
    if (table && *table) {
        std::string path = rtsInstallPath((std::string("etc/") + table + ".ct").c_str());
        if (setCharTable(path.c_str()) != 0)
            msgSysError(UI_ERR_CHAR_TABLE_FILE, path.c_str());
    }

    taskId = static_cast<int32_t>(getpid());
    const char* wid = std::getenv("TOVWINDOWID");
    long id = wid ? std::strtol(wid, nullptr, 10) : 0;
    windowId = id >= 1 && id <= INT32_MAX ? static_cast<int32_t>(id) : taskId;
    rtsSetWindowId(windowId);

    // Only the three modes exist; anything else is the terminal.
    long mode = text ? std::strtol(text, nullptr, 10) : 0;
    gui = mode == 1 || mode == 2 ? static_cast<int>(mode) : 0;
}

void Ui::setFillChar(char c) {
    uiFillChar = c;
    charTableOut[uiFillByte] = static_cast<unsigned char>(c);
}

void Ui::setTerm() {
    if (gui != 0) {
        if (guiRelease)
            guiRelease();
    } else if (termRelease) {
        termRelease();
    }
    uiWindowMode = 0;
}

void Ui::exitGui() {
    static bool running = false;
    if (running)
        return;
    running = true;
    if (gui != 0 && guiEnd)
        guiEnd();
    if (termEnd)
        termEnd();
    running = false;
}

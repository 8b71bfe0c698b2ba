// The runner's side of the graphical front end: start-up (resource files,
// the interface file of command templates, the interface mode from TOVGUI)
// and the state that the connection, the command encoder and the answer
// reader share. All members are static: there is one front end per runner.
#pragma once

#include <cstdint>

// Start-up errors of the front end and the resource files.
constexpr int UI_ERR_CHAR_TABLE = -1405;       // a character table that cannot be loaded
constexpr int UI_ERR_INTERFACE = -1900;        // interface file (system error)
constexpr int UI_ERR_NO_TEMPLATE = -1901;      // command without a template
constexpr int UI_ERR_RES_VERSION = -1902;      // interface file, version wanted
constexpr int UI_ERR_PROFILE = -1903;          // the site profile (system error)
constexpr int UI_ERR_OWN_PROFILE = -1904;      // the file of TOVPROFILE (system error)
constexpr int UI_ERR_DEFAULTS_DIR = -1905;     // the per-program directory (system error)
constexpr int UI_ERR_CHAR_TABLE_FILE = -1906;  // character table file (system error)

class Ui {
public:
    // Interface mode: 0 terminal, 1 TCP connection to the display daemon,
    // 2 front end on the runner's own standard input and output.
    static int gui;
    // The runner's process id, and the window id exported to RUN children
    // (TOVWINDOWID when it is at least 1, else the process id).
    static int32_t taskId;
    static int32_t windowId;
    // Translation of key input (bytes 32..255) and of quoted texts sent.
    static unsigned char charTableIn[256];
    static unsigned char charTableOut[256];
    // 1 once the screen (terminal or front end) is in use; 0 after setTerm.
    static int uiWindowMode;

    // Sets the tables, the ids and the mode (text: TOVGUI, may be null).
    static void initGui(const char* text);
    // Loads a 512-byte character table: 0, or -1405.
    static int setCharTable(const char* path);
    // Sets the fill character of dialogs (also what charTableOut gives for
    // byte 25).
    static void setFillChar(char c);
    // Hands the terminal back for a child program (RUN, pipes).
    static void setTerm();
    // Closes the front end and the terminal at runner exit; a call made
    // while another one runs does nothing.
    static void exitGui();

    // Set by the terminal layer while it holds the terminal: restore it
    // for a child (release) and at exit (end).
    static void (*termRelease)();
    static void (*termEnd)();
    // Set by the front-end connection while it is open: give up the
    // focus for a child, and disconnect at exit.
    static void (*guiRelease)();
    static void (*guiEnd)();
};

// The fill character of dialogs ("Dialog.fillChar"), also the byte that
// charTableOut gives for byte 25.
extern char uiFillChar;

// The front-end script: "etc/" and "tovrun.scriptName" under the install
// directory.
extern const char* tclScriptName;

// Reads the resource files in their order: the site profile, the file of
// TOVPROFILE, the per-program file of "tovrun.defaults", then the interface
// file. Missing files are fatal (-1903, -1904, -1905, -1900 ...).
void giInit();

// Loads the interface file (name, in the resource directory): "ResVersion"
// must be "1.0" and every command needs a template.
void initInterface(const char* name);

// Takes the templates of all commands from the loaded resources: 0; -1902
// when "ResVersion" is not "1.0"; -1901 when a command has no template
// (its name in *missing).
int giTakeTemplates(const char** missing);

// "tovrun.defaults" expanded: a leading "$NAME" up to the first "/" is
// replaced by the environment variable's value (an unset one leaves the
// text as it is). Result in a static buffer.
const char* giExpandDefaults(const char* text);

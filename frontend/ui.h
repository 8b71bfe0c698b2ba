// The runner's side of the graphical front end: start-up (resource files,
// the interface file of command templates, the interface mode from TOVGUI),
// the connection to the display daemon or to a front end on the standard
// streams, and the state that the connection, the command encoder and the
// answer reader share, in the namespace Ui: there is one front end per
// runner. The key road of the dialogs (Ui::inkey, Ui::bell) is declared by
// the dialogs' floor, which defines it (dialogs/keyinput.h).
#pragma once

#include <cstdint>
#include <string>

// Error numbers of the front end.
constexpr int UI_ERR_SOCKET = -1400;              // the socket cannot be opened
constexpr int UI_ERR_SEND = -1401;                // a send failed
constexpr int UI_ERR_READ = -1402;                // the front end closed, or a read failed
constexpr int UI_ERR_SCRIPT_VERSION = -1403;      // the front-end script's version
constexpr int UI_ERR_SERVER_VERSION = -1404;      // the daemon is older than needed
constexpr int UI_ERR_CHARTABLE = -1405;           // a character table cannot be loaded
constexpr int UI_ERR_SCRIPT = -1406;              // the front-end script cannot be read
constexpr int UI_ERR_NO_DISPLAY = -1407;          // neither DISPLAY nor WINSTATIONNAME
constexpr int UI_ERR_DISPLAY = -1408;             // DISPLAY names no daemon
constexpr int UI_ERR_NOT_CONNECTED = -1409;       // sending while not connected
constexpr int UI_ERR_READ_NOT_CONNECTED = -1410;  // reading while not connected
constexpr int UI_ERR_NOT_SERVED = -1411;          // the daemon said why it ended the connection
constexpr int UI_ERR_INTERFACE = -1900;           // the interface file cannot be loaded
constexpr int UI_ERR_TEMPLATE = -1901;            // a command template is missing
constexpr int UI_ERR_RES_VERSION = -1902;         // "ResVersion" is not "1.0"
constexpr int UI_ERR_PROFILE = -1903;             // the site profile cannot be read
constexpr int UI_ERR_OWN_PROFILE = -1904;         // the TOVPROFILE file cannot be read
constexpr int UI_ERR_DEFAULTS = -1905;            // the defaults directory cannot be read
constexpr int UI_ERR_GUI_CHARTABLE = -1906;       // "gui.chartable" cannot be loaded

namespace Ui {
// Interface mode: 0 terminal, 1 TCP connection to the display daemon,
// 2 front end on the runner's own standard input and output.
extern int gui;
// The runner's process id, and the window id exported to RUN children
// (TOVWINDOWID when it is at least 1, else the process id).
extern int32_t taskId;
extern int32_t windowId;
// Translation of key input (bytes 32..255) and of quoted texts sent.
extern unsigned char charTableIn[256];
extern unsigned char charTableOut[256];
// 1 once the screen (terminal or front end) is in use; 0 after setTerm.
extern int uiWindowMode;
// The screen's size that the connection announces (ScreenSize); the
// front end's screen has 25 lines of 80 columns until the program
// sets another size.
extern int screenLines;
extern int screenColumns;

// Filled from the front end's answers: the current answer's value
// (null when it has none), and what keys and clicks report.
extern const char* uiAnswerValue;
extern const char* nextField;
extern int nextLine;
extern int nextICur;
extern int nextOption;
// Set while the screen is drawn again (sent by %D).
extern int reDraw;

// Sets the tables, the ids and the mode (text: TOVGUI, may be null).
void initGui(const char* text);
// Loads a 512-byte character table: 0, or -1405.
int setCharTable(const char* path);
// Sets the fill character of dialogs (also what charTableOut gives for
// byte 25).
void setFillChar(char c);
// Hands the terminal back for a child program (RUN, pipes); on the
// front end the next key read asks for the focus again.
void setTerm();
// The terminal's user strings around a shell command (code 0 before,
// 1 after), asked for only on the front end.
void uiUser(int code);
// Closes the front end and the terminal at runner exit; a call made
// while another one runs does nothing.
void exitGui();
// Shows an error stop's message (text, its lines) on the front end, with
// the interface file's template "ErrorStop" (%T the task, %v the lines,
// each a quoted text); nothing on the terminal, without the template or
// on a link that has failed.
void showErrorStop(const char* text);

// Starts the screen when it is first needed: the terminal in mode 0,
// else the connection to the front end. 0 or an error number.
int uiConnect();
// Writes the buffered command lines when connected: 0 or -1401.
int flushinterface();
// Raw sends (nothing on the terminal): a byte, a text, a text and the
// newline that ends a command.
void sendChar(char c);
void sendString(const char* text);
void sendCommand(const char* text);
// Sends a front-end script file as command lines: 1, or -1406.
int sendSource(const char* path);
// The value of a front-end variable (empty when the front end answers
// otherwise). Static result, overwritten by the next call.
const char* retrieve(const char* name);
}  // namespace Ui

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

// The parts of the connection, in the order uiConnect takes them.

// The display number of the local daemon from DISPLAY (through the
// resources "tovrun.server.%d") or WINSTATIONNAME: 0 and the number, or
// -1407, -1408.
int getWorkStation(int& number);
// A TCP connection to port 6400 + number at host: the descriptor, or -1
// (with a report on the standard error when verbose).
int socketOpen0(const char* host, int number, bool verbose);
// The connection to the daemon that TOVSERVER names, else to the local one,
// which is started when it does not answer: a descriptor, -1, or an error.
int socketOpen();
// The file to which a daemon that the runner starts for display number
// writes its messages: "$HOME/.tovX11d-<number>.log", or /dev/null.
std::string daemonLogPath(int number);
// Connects and greets the front end: 0 or an error number.
int guiConnect();
// Says goodbye and closes the connection.
void guiDisconnect();

// How long the greeting waits for each answer of the front end (ms).
extern int guiHandshakeMs;

// The first parts "major.minor" of two version texts compared as numbers:
// <0, 0 or >0.
int uiVersionCompare(const char* a, const char* b);

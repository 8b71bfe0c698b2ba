#include "frontend/ui.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "foundation/file.h"
#include "foundation/msg.h"
#include "foundation/res.h"
#include "frontend/answer.h"
#include "frontend/gicmd.h"
#include "frontend/uilink.h"
#include "runtime/errors.h"
#include "runtime/progenv.h"
#include "runtime/run.h"
#include "runtime/signals.h"
#include "terminal/screen.h"

int Ui::gui = 0;
int32_t Ui::taskId = 0;
int32_t Ui::windowId = 0;
unsigned char Ui::charTableIn[256];
unsigned char Ui::charTableOut[256];
int Ui::uiWindowMode = 0;
int Ui::screenLines = 25;
int Ui::screenColumns = 80;
const char* Ui::uiAnswerValue = nullptr;
const char* Ui::nextField = nullptr;
int Ui::nextLine = 0;
int Ui::nextICur = 0;
int Ui::nextOption = 0;
int Ui::reDraw = 0;

char uiFillChar = ' ';
const char* tclScriptName = nullptr;

static constexpr int uiFillByte = 25;

// Set once the terminal is the screen: only then is it released for a
// child and restored at exit.
static bool terminalStarted = false;

// The terminal as the screen: 0 or its error number.
static int startTerminal() {
    int rc = twInit();
    if (rc == 0)
        terminalStarted = true;
    return rc;
}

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
            return UI_ERR_TEMPLATE;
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
    if (rc == UI_ERR_TEMPLATE)
        msgError(UI_ERR_TEMPLATE, missing);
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
            msgSysError(UI_ERR_DEFAULTS, dir.c_str());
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
    // A regular file that begins with the two tables (a FIFO or a device
    // would block or never end).
    std::string table;
    if (File::readWhole(path, 1 << 20, table) != 0 || table.size() < 512)
        return UI_ERR_CHARTABLE;
    std::memcpy(charTableIn, table.data(), 256);
    std::memcpy(charTableOut, table.data() + 256, 256);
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
            msgSysError(UI_ERR_GUI_CHARTABLE, path.c_str());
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
        uiLostFocus = 1;
    } else if (terminalStarted) {
        twSetTerm();
    }
    uiWindowMode = 0;
}

void Ui::uiUser(int code) {
    if (gui != 0)
        twUser(code);
}

void Ui::exitGui() {
    static bool running = false;
    if (running)
        return;
    running = true;
    if (gui != 0)
        guiDisconnect();  // only what is connected
    if (terminalStarted)
        twExit();
    running = false;
}

// --- connection ----------------------------------------------------------------------

// The daemon of display number n listens at this port plus n.
static constexpr int daemonBasePort = 6400;
static constexpr int displayNumberMax = 65535 - daemonBasePort;
static constexpr size_t hostNameMax = 255;
int guiHandshakeMs = 30000;

// The daemon's host and display number of the last connection.
static std::string uiServerHostName;
static int uiServerNumber = 0;

// A decimal number after optional blanks and sign, as "%d" reads one; false
// without digits or out of range.
static bool scanNumber(const char* text, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return end != text && errno == 0;
}

int getWorkStation(int& number) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        int count = Res::resGetNum("tovrun.server.number");
        if (count <= 0)
            count = 100;
        if (count > displayNumberMax + 1)
            count = displayNumberMax + 1;
        for (int n = 0; n < count; n++) {
            char key[40];
            std::snprintf(key, sizeof key, "tovrun.server.%d", n);
            const char* list = Res::resGet(key);
            if (!list)
                continue;
            std::string items = list;
            size_t start = 0;
            for (;;) {
                size_t comma = items.find(',', start);
                if (items.compare(start,
                                  comma == std::string::npos ? std::string::npos : comma - start,
                                  display) == 0) {
                    number = n;
                    return 0;
                }
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        }
        for (const char* local : {":0", ":0.0", "localhost:0", "localhost:0.0"}) {
            if (std::strcmp(display, local) == 0) {
                number = 0;
                return 0;
            }
        }
        return UI_ERR_DISPLAY;
    }
    const char* station = std::getenv("WINSTATIONNAME");
    if (station && *station) {
        // A name, "#" and a number give the number plus one; anything else 0.
        const char* hash = std::strchr(station, '#');
        long n = 0;
        number = 0;
        if (hash && hash > station && scanNumber(hash + 1, n)) {
            if (n < 0 || n >= displayNumberMax)
                return UI_ERR_DISPLAY;
            number = static_cast<int>(n) + 1;
        }
        return 0;
    }
    return UI_ERR_NO_DISPLAY;
}

int socketOpen0(const char* host, int number, bool verbose) {
    auto failed = [&](const char* step) {
        if (verbose)
            std::fprintf(stderr, "%s:%s:%d:%d\n", step, host, daemonBasePort, number);
        return -1;
    };
    if (number < 0 || number > displayNumberMax)
        return failed("connect");
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(daemonBasePort + number));
    if (host[0] >= '0' && host[0] <= '9') {
        if (inet_aton(host, &addr.sin_addr) == 0)
            return failed("gethostbyname");
    } else {
        addrinfo hints;
        std::memset(&hints, 0, sizeof hints);
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
            return failed("gethostbyname");
        addr.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return failed("socket");
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return failed("connect");
    }
    // The daemon's out-of-band byte (an interrupt from the front end)
    // raises SIGURG in the runner.
    fcntl(fd, F_SETOWN, getpid());
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    uiServerHostName = host;
    uiServerNumber = number;
    return fd;
}

// A text as one word of the shell.
static std::string shellWord(const char* text) {
    std::string out = "'";
    for (const char* p = text; *p; p++) {
        if (*p == '\'')
            out += "'\\''";
        else
            out += *p;
    }
    return out + "'";
}

static constexpr int startPolls = 20;
static constexpr const char* serverCmdDefault = "tovX11d -A";

// Where a daemon that the runner starts writes its messages (and its
// front end's): a file of the display number in the user's home
// directory, never the terminal of the runner that started it, which
// belongs to that runner. Without a home to write in they go nowhere.
std::string daemonLogPath(int number) {
    const char* home = std::getenv("HOME");
    if (!home || !*home || access(home, W_OK | X_OK) != 0)
        return "/dev/null";
    return std::string(home) + "/.tovX11d-" + std::to_string(number) + ".log";
}

static void sleepMillis(int ms) {
    timespec left{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR)
        sigPoll();
}

int socketOpen() {
    const char* server = std::getenv("TOVSERVER");
    if (server && *server) {
        // A host, a colon and the display number.
        const char* colon = std::strchr(server, ':');
        long n = 0;
        if (!colon || colon == server || static_cast<size_t>(colon - server) > hostNameMax ||
            !scanNumber(colon + 1, n) || n < 0 || n > displayNumberMax)
            return -1;
        std::string host(server, colon);
        return socketOpen0(host.c_str(), static_cast<int>(n), true);
    }
    int number = 0;
    int rc = getWorkStation(number);
    if (rc != 0)
        return rc;
    int fd = socketOpen0("localhost", number, false);
    if (fd >= 0)
        return fd;
    // The default command is the daemon of this install tree, so that the
    // front end starts without the tree's bin on PATH; a site's own
    // command is run as it stands.
    const char* cmd = Res::resGet("tovrun.server.cmd");
    std::string daemon = (!cmd || !*cmd || std::strcmp(cmd, serverCmdDefault) == 0)
                             ? shellWord(rtsInstallPath("bin/tovX11d").c_str()) + " -A"
                             : std::string(cmd);
    // The shell's own output goes to the log first: the daemon (and a
    // shell that stays as its parent) keeps no descriptor of the runner's.
    std::string line = "exec >>" + shellWord(daemonLogPath(number).c_str()) + " 2>&1; " + daemon +
                       " -n " + std::to_string(number) + " -f " +
                       shellWord(tclScriptName ? tclScriptName : "");
    tovRun(line.c_str(), 1);
    // The new daemon is tried again for two seconds, not only once after
    // them: a runner that connects early cannot be left behind by a
    // daemon that another runner's quick visit ended (-A).
    for (int i = 0; i < startPolls; i++) {
        sleepMillis(2000 / startPolls);
        fd = socketOpen0("localhost", number, i == startPolls - 1);
        if (fd >= 0)
            return fd;
    }
    return fd;
}

int uiVersionCompare(const char* a, const char* b) {
    auto parts = [](const char* t, long& major, long& minor) {
        char* end = nullptr;
        major = minor = 0;
        if (!t)
            return;
        major = std::strtol(t, &end, 10);
        if (end && *end == '.')
            minor = std::strtol(end + 1, nullptr, 10);
    };
    long am, an, bm, bn;
    parts(a, am, an);
    parts(b, bm, bn);
    if (am != bm)
        return am < bm ? -1 : 1;
    return an < bn ? -1 : (an > bn ? 1 : 0);
}

static void versionReport(const char* found, const char* need) {
    std::fprintf(stderr, "Found version: <%s>\nNeed version :  %s.xx\n", found ? found : "<none>",
                 need ? need : "");
}

// The greeting on the daemon's connection: the answer to GuiConnect, then
// the version of the front-end script. 0 or an error number. A daemon
// that does not serve the runner (another user's, or one whose front end
// could not start) says why in an "error" answer before it closes the
// connection: that reason is the runner's error (-1411), not the bare end
// of the connection.
static int greet() {
    int rc = giSimple(GiCmd::GuiConnect, nullptr);
    if (rc != 0)
        return rc;
    std::string reason;
    for (bool done = false; !done;) {
        int code = ifRead(0);
        if (code < 0 && !reason.empty()) {
            rtsSetFormMsg(reason.c_str());
            return UI_ERR_NOT_SERVED;
        }
        if (code < 0)
            return code;  // already under the failure rule
        switch (static_cast<UiAnswer>(code)) {
            case UiAnswer::Error:
                reason = Ui::uiAnswerValue ? Ui::uiAnswerValue : "";
                break;
            case UiAnswer::Ok:
                done = true;
                break;
            case UiAnswer::Server: {
                const char* value = Ui::uiAnswerValue;
                const char* blank = value ? std::strchr(value, ' ') : nullptr;
                const char* need = giGetCap(GiCmd::GuiServerVersion);
                if (blank && uiVersionCompare(blank + 1, need) < 0) {
                    versionReport(value, need);
                    return guiFail(UI_ERR_SERVER_VERSION);
                }
                break;
            }
            case UiAnswer::Init:
                rc = Ui::sendSource(tclScriptName);
                if (rc < 0)
                    return rc;
                done = true;
                break;
            default:
                break;
        }
    }
    const char* version = Ui::retrieve("tovScriptVersion");
    const char* need = giGetCap(GiCmd::GuiScriptVersion);
    if (std::strncmp(version, need ? need : "", 4) != 0) {
        versionReport(version, need);
        return guiFail(UI_ERR_SCRIPT_VERSION);
    }
    return 0;
}

// ScreenSize with the screen's lines (%Y) and columns (%X).
static int sendScreenSize() {
    int rc = giExpand(giGetCap(GiCmd::ScreenSize), [](char code) -> int {
        if (code == 'X')
            return giPutInt(Ui::screenColumns);
        if (code == 'Y')
            return giPutInt(Ui::screenLines);
        return 0;
    });
    return rc != 0 ? rc : giSendCmd();
}

// TaskConfigure for every resource "gui.<name>": %T the task, %r the name,
// %v the value.
static int sendTaskConfiguration() {
    static const char prefix[] = "gui.";
    const size_t len = sizeof prefix - 1;
    for (const char** slot = Res::first(); slot; Res::next(slot)) {
        const char* key = *slot;
        if (std::strncmp(key, prefix, len) != 0)
            continue;
        const char* value = Res::resGet(key);
        int rc = giExpand(giGetCap(GiCmd::TaskConfigure), [&](char code) -> int {
            if (code == 'T')
                return giPutInt(Ui::taskId);
            if (code == 'r')
                return giPutStr(key + len);
            if (code == 'v')
                return giPutStr(value);
            return 0;
        });
        if (rc == 0)
            rc = giSendCmd();
        if (rc != 0)
            return rc;
    }
    return 0;
}

int guiConnect() {
    if (Ui::gui == 0 || ifConnected)
        return 0;
    if (Ui::gui == 1) {
        int fd = socketOpen();
        if (fd < 0)
            return guiFail(fd == -1 ? UI_ERR_SOCKET : fd);
        linkOpen(fd, fd, true);
        // The greeting must not wait for ever on a daemon that does not answer.
        ifSetReadTimeout(guiHandshakeMs);
        int rc = greet();
        ifSetReadTimeout(-1);
        if (rc != 0) {
            linkClose();  // the next attempt starts afresh
            return rc;
        }
    } else {
        linkOpen(STDIN_FILENO, STDOUT_FILENO, false);
    }
    int rc = giSimple(GiCmd::GuiConfig, nullptr);
    if (rc == 0)
        rc = sendScreenSize();
    if (rc == 0)
        rc = sendTaskConfiguration();
    if (rc == 0)
        rc = giSimple(GiCmd::TaskOpen, nullptr);
    return rc;
}

void guiDisconnect() {
    if (Ui::gui == 0 || !ifConnected)
        return;
    linkClosing();
    if (guiFirstError() == 0) {
        giSimple(GiCmd::TaskClose, nullptr);
        ms_flush();
    } else {
        ms_sendClose();
    }
    linkClose();
}

// The template of an error stop's message on the front end: not one of
// the command templates, so an interface file without it still loads
// (the message then goes only to the standard error).
static constexpr const char* errorStopKey = "ErrorStop";

void Ui::showErrorStop(const char* text) {
    if (gui == 0 || !ifConnected || guiFirstError() != 0)
        return;
    const char* tmpl = Res::resGet(errorStopKey);
    if (!tmpl)
        return;
    linkClosing();  // the runner is ending: a failure here stops nothing
    // %T the task, %v the message's lines, each a quoted text.
    int rc = giExpand(tmpl, [&](char code) -> int {
        if (code == 'T')
            return giPutInt(taskId);
        if (code != 'v')
            return 0;
        const char* p = text ? text : "";
        for (bool first = true; *p;) {
            const char* nl = std::strchr(p, '\n');
            std::string line(p, nl ? static_cast<size_t>(nl - p) : std::strlen(p));
            p += line.size() + (nl ? 1 : 0);
            if (line.empty())
                continue;
            int sent = (first ? 0 : ms_send(" ", 1));
            if (sent == 0)
                sent = giPutStr(line.c_str());
            if (sent != 0)
                return sent;
            first = false;
        }
        return 0;
    });
    if (rc == 0)
        rc = giSendCmd();
    if (rc == 0)
        ms_flush();
}

int Ui::uiConnect() {
    int rc = gui == 0 ? startTerminal() : guiConnect();
    if (rc == 0)
        uiWindowMode = 1;
    return rc;
}

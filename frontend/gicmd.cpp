/*
 * Maps front-end command numbers to their names and to templates that the interface loader sets,
 * and writes values onto the output through ms_send. giSimple, giDisplay and sendRessTcl expand a
 * template with giExpand, whose fill lambda writes the value for each %-letter with the put
 * primitives; giSendCmd then ends the line. Each of them returns 0 at once when Ui::gui is 0. A
 * null template sends only the newline. sendSource reads a script, splits it into commands with
 * giSourceCommands, and sends them only if the whole split succeeds.
 */
#include "frontend/gicmd.h"

#include <cstdio>
#include <cstring>

#include "foundation/file.h"
#include "foundation/getopt.h"
#include "foundation/msg.h"
#include "foundation/res.h"
#include "frontend/ui.h"
#include "frontend/uilink.h"
#include "runtime/progenv.h"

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
// Ties the table's length to giCmdCount, so a name added or removed without the matching change
// fails to compile.
static_assert(sizeof cmdNames / sizeof cmdNames[0] == giCmdCount);

// The templates (cmdList), filled by the interface loader.
static const char* cmdTemplates[giCmdCount];

// Rejects a cast value outside the enum: static_cast<GiCmd>(69) gives -1, and callers then return
// null or store nothing.
static int index(GiCmd cmd) {
    int i = static_cast<int>(cmd);
    return i >= 0 && i < giCmdCount ? i : -1;
}

const char* giCmdName(GiCmd cmd) {
    int i = index(cmd);
    return i < 0 ? nullptr : cmdNames[i];
}

// Linear, case-sensitive exact match over all 69 names; a null name gives -1.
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

// Keeps the caller's pointer without copying it, so the text must stay valid while templates are
// in use.
void giSetCap(GiCmd cmd, const char* text) {
    int i = index(cmd);
    if (i >= 0)
        cmdTemplates[i] = text;
}

// --- encoding -----------------------------------------------------------------

const char* giGetRes(const char* key) { return Res::resGet(key); }

// The colour names by colour number (the 4GL colour bits of an attribute).
static const char* const colorNames[] = {"White", "Yellow", "Magenta", "Red",
                                         "Cyan",  "Green",  "Blue",    "Black"};
static_assert(sizeof colorNames / sizeof colorNames[0] == 8);

// Masking with 7 keeps any int in range: 11 & 7 = 3 gives "Red".
const char* giColorName(int n) { return colorNames[n & 7]; }

int giPutInt(int n) {
    char text[16];
    // Sixteen bytes hold the longest int text, "-2147483648", and its NUL; len becomes the send
    // length.
    int len = std::snprintf(text, sizeof text, "%d", n);
    return ms_send(text, len);
}

int giPutDbl(double d) {
    char text[40];
    int len = std::snprintf(text, sizeof text, "%.15g", d);
    return ms_send(text, len);
}

int giPutChar(char c) { return ms_send(&c, 1); }

// The colour name goes out as an identifier, unquoted.
int giPutColor(int n) { return giPutIde(giColorName(n)); }

// Bits 0 to 2 are the colour, 8 blink, 16 reverse, 32 underline and 256 the no-attribute bit; H
// tests 0xC0 and A tests 0xF8. For example, attribute 0x13 gives c Red, B 0, R 1 and A 1.
int giPutAttribute(char code, int attribute) {
    switch (code) {
        case 'c':
            return giPutColor(attribute & 7);
        case 'B':
            return giPutInt((attribute >> 3) & 1);
        case 'R':
            return giPutInt((attribute >> 4) & 1);
        case 'U':
            return giPutInt((attribute >> 5) & 1);
        case 'N':
            return giPutInt((attribute >> 8) & 1);
        case 'H':
            return giPutInt((attribute & 0xC0) != 0);
        case 'A':
            return giPutInt((attribute & 0xF8) != 0);
        default:
            return 0;
    }
}

// Bytes that Tcl reads as syntax inside a word or a quoted text.
static bool tclSyntax(unsigned char c) {
    switch (c) {
        case '"':
        case '$':
        case ',':
        case ';':
        case '[':
        case '\\':
        case ']':
        case '{':
        case '}':
            return true;
        default:
            return false;
    }
}

// Bytes that end a Tcl word besides the blank.
static bool tclWordBreak(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Collects the encoded bytes of one value and sends them at once.
static int sendEncoded(const char* text, bool quoted) {
    // The whole value is built first so that it goes out in a single ms_send.
    std::string out;
    if (quoted)
        out += '"';
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
        // Only quoted texts are mapped through charTableOut; identifiers keep their bytes.
        unsigned char c = quoted ? Ui::charTableOut[*p] : *p;
        // A byte that maps to NUL is dropped like a newline, so a value can never split or cut the
        // command line.
        if (c == '\n' || c == '\0')
            continue;
        if (tclSyntax(c) || (!quoted && tclWordBreak(c)))
            out += '\\';
        out += static_cast<char>(c);
    }
    if (quoted)
        out += '"';
    else if (out.empty())
        out = "\\ ";  // an empty word would vanish from the line
    return ms_send(out.data(), static_cast<long>(out.size()));
}

int giPutIde(const char* text) { return sendEncoded(text ? text : "", false); }

// A null text is sent as an empty quoted text rather than as the escaped blank that giPutIde uses.
int giPutStr(const char* text) {
    if (!text)
        return ms_send("\"\"", 2);
    return sendEncoded(text, true);
}

int giSendCmd() { return ms_send("\n", 1); }

// Expands cmd's template with fill and ends the line.
template <class Fill>
static int giLine(GiCmd cmd, Fill fill) {
    // On a send error the newline is not sent and that error is returned.
    int rc = giExpand(giGetCap(cmd), fill);
    return rc != 0 ? rc : giSendCmd();
}

int giSimple(GiCmd cmd, const char* arg) {
    if (Ui::gui == 0)
        return 0;
    // A letter the lambda does not know puts nothing, but the template's other bytes are still
    // sent.
    return giLine(cmd, [&](char code) -> int {
        switch (code) {
            case 'D':
                return giPutInt(Ui::reDraw);
            case 'P':
                return giPutIde(rtsProgName());
            case 'R':
                return giPutIde(rtsResDir());
            case 'S':
                return giPutIde(File::topDir);
            case 'T':
                return giPutInt(Ui::taskId);
            case 'U':
                return giPutStr(getUserName());
            case 'W':
                return giPutInt(Ui::windowId);
            case 'n':
                return giPutIde(arg);
            default:
                return 0;
        }
    });
}

int giDisplay(GiCmd cmd, const char* text, int line, int column, int attribute, int) {
    if (Ui::gui == 0)
        return 0;
    // An attribute that was not given sends no attribute codes: the front
    // end keeps its default.
    bool given = (attribute & 0xFFFF) != 0x8000;
    return giLine(cmd, [&](char code) -> int {
        switch (code) {
            case 'y':
                return giPutInt(line);
            case 'x':
                return giPutInt(column);
            case 'v':
                return giPutStr(text);
            default:
                break;
        }
        return given ? giPutAttribute(code, attribute) : 0;
    });
}

int sendRessTcl(const char* key, int count, const GiValue* values) {
    if (Ui::gui == 0)
        return 0;
    const char* tmpl = Res::resGet(key);
    if (!tmpl)
        msgError(-1901, key);
    // Values past giValueMax are ignored; with a count of zero or less every letter sends nothing.
    if (count > giValueMax)
        count = giValueMax;
    int rc = giExpand(tmpl, [&](char code) -> int {
        // The first value whose code matches and whose type is not null decides the letter, so
        // later duplicates are never used; an unknown type name sends nothing.
        for (int i = 0; i < count; i++) {
            const GiValue& v = values[i];
            if (v.code != code || !v.type)
                continue;
            if (std::strcmp(v.type, "Str") == 0)
                return giPutStr(v.text);
            if (std::strcmp(v.type, "Int") == 0)
                return giPutInt(v.num);
            // Only the low byte of num is sent, unescaped.
            if (std::strcmp(v.type, "Char") == 0)
                return giPutChar(static_cast<char>(v.num));
            if (std::strcmp(v.type, "Color") == 0)
                return giPutColor(v.num);
            return 0;
        }
        return 0;
    });
    return rc != 0 ? rc : giSendCmd();
}

// --- raw sends and the front-end script -------------------------------------------

void Ui::sendChar(char c) {
    // Raw sends: neither escaping nor charTableOut is applied.
    if (gui != 0)
        ms_send(&c, 1);
}

void Ui::sendString(const char* text) {
    if (gui != 0 && text)
        ms_send(text, -1);
}

void Ui::sendCommand(const char* text) {
    if (gui == 0)
        return;
    // A null text still sends the newline, giving an empty command line.
    if (text)
        ms_send(text, -1);
    giSendCmd();
}

// Without a connection nothing is flushed and 0 is returned.
int Ui::flushinterface() { return ifConnected ? ms_flush() : 0; }

// The part of a script line before a comment that follows a ";" (outside
// double quotes): joined with the next lines, the comment would swallow
// them.
static size_t codeLength(const std::string& line) {
    // A backslash skips the byte after it, so \" does not toggle quoting. "set a 1 ;# note"
    // returns the index of the ";", which leaves "set a 1 ". A ";" not followed by "#" is kept.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); i++) {
        char c = line[i];
        if (c == '\\') {
            i++;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            size_t j = i + 1;
            while (j < line.size() && (line[j] == ' ' || line[j] == '\t'))
                j++;
            if (j < line.size() && line[j] == '#')
                return i;
        }
    }
    return line.size();
}

static bool commentLine(const std::string& line) {
    // A line that holds only blanks and tabs is not a comment line, so it joins the command as
    // blanks and a ";".
    size_t i = line.find_first_not_of(" \t");
    return i != std::string::npos && line[i] == '#';
}

bool giSourceCommands(const std::string& text, std::vector<std::string>& commands) {
    std::string acc;
    size_t pos = 0;
    // A line ending in a backslash joins without a separator, and other lines get a ";". The lines
    // "proc p {} {", "  puts x" and "}" therefore become the single command "proc p {} {;  puts
    // x;}".
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        // Only the newline itself is removed from a line.
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        if (line.empty() || commentLine(line))
            continue;
        // A line that was only ";# ..." becomes empty here and is skipped.
        line.resize(codeLength(line));
        if (line.empty())
            continue;
        // Only a "}" in the first column closes a command; an indented "}" is an ordinary line.
        if (line[0] == '}') {
            acc += line;
            // The first oversized command makes the whole split fail, even though earlier commands
            // are already in the vector.
            if (acc.size() > giSourceCommandMax)
                return false;
            commands.push_back(std::move(acc));
            acc.clear();
            continue;
        }
        if (!line.empty() && line.back() == '\\')
            acc.append(line, 0, line.size() - 1);
        else
            acc += line + ";";
        if (acc.size() > giSourceCommandMax)
            return false;
    }
    // Text left without a closing "}" line becomes one last command, ending in ";".
    if (!acc.empty())
        commands.push_back(std::move(acc));
    return true;
}

int Ui::sendSource(const char* path) {
    std::string text;
    // A null path or a file that cannot be opened fails with UI_ERR_SCRIPT.
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return guiFail(UI_ERR_SCRIPT);
    char chunk[8192];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        text.append(chunk, n);
    // ferror is checked before fclose, so a read error partway through fails the whole script.
    bool readOk = !std::ferror(f);
    std::fclose(f);
    std::vector<std::string> commands;
    if (!readOk || !giSourceCommands(text, commands))
        return guiFail(UI_ERR_SCRIPT);
    // Nothing is sent unless the whole file has split, so one oversized command means no command
    // is sent. Success returns 1, not 0.
    for (const std::string& c : commands)
        sendCommand(c.c_str());
    return 1;
}

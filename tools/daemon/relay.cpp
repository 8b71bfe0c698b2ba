/*
 * Relays between runners and one interpreter that reads commands line by line. Runner input is
 * split into lines; each line goes to `toInterp`, preceded by a `sockSelect` line whenever the
 * writing runner differs from the previous one, and `sockOpen`/`sockClose` mark a runner's start
 * and end. Interpreter output is split the same way and turned into queued `actions`: Exit, Hold,
 * Write or Oob for a runner, and Refused when a line was too long. After a `DAEMON_EXIT` line,
 * `exiting` stops all further output handling.
 */
#include "tools/daemon/relay.h"

#include <cstring>

// The daemon's own relay words: a runner line that begins with one of them
// would let that runner open, select or close another runner's session.
static const char* const relayWords[] = {"sockOpen", "sockSelect", "sockClose"};

static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Matches a relay word after leading blanks, only when a blank or the line's end follows it: "
// sockClose 3" matches, "sockClosed" does not.
static bool posesAsRelayWord(const char* line, size_t n) {
    size_t i = 0;
    while (i < n && isBlank(line[i]))
        i++;
    for (const char* w : relayWords) {
        size_t len = std::strlen(w);
        if (n - i >= len && std::memcmp(line + i, w, len) == 0 &&
            (n - i == len || isBlank(line[i + len])))
            return true;
    }
    return false;
}

static void appendNumberLine(std::string& out, const char* word, int id) {
    out += word;
    out += ' ';
    out += std::to_string(id);
    out += '\n';
}

int Relay::open() {
    int id = nextId++;
    clients.emplace(id, Pending());
    appendNumberLine(toInterp, "sockOpen", id);
    return id;
}

// `lastId` remembers the selected runner, so consecutive lines from one runner need only one
// `sockSelect`.
void Relay::select(int id) {
    if (lastId == id)
        return;
    lastId = id;
    appendNumberLine(toInterp, "sockSelect", id);
}

// `p` keeps a line's start across calls. A line that arrives whole is passed straight from `data`
// without copying. A line longer than `max` is dropped and makes the result false. For example,
// with `max` 10 and 8 bytes held, a 3-byte piece gives 11, so the held bytes are cleared.
template <class LineFn>
bool Relay::split(Pending& p, size_t max, const char* data, size_t n, LineFn line) {
    bool refused = false;
    const char* end = data + n;
    while (data < end) {
        const char* nl = static_cast<const char*>(std::memchr(data, '\n', end - data));
        size_t seg = (nl ? nl : end) - data;
        if (p.discarding) {
            if (nl)
                p.discarding = false;
        } else if (p.bytes.size() + seg > max) {
            // Too long: the line is dropped up to its newline.
            refused = true;
            p.bytes.clear();
            // Skipping continues into later calls only when this piece held no newline; otherwise
            // the newline already ends the dropped line.
            p.discarding = nl == nullptr;
        } else if (!nl) {
            p.bytes.append(data, seg);
        } else if (p.bytes.empty()) {
            line(data, seg);
        } else {
            p.bytes.append(data, seg);
            line(p.bytes.data(), p.bytes.size());
            p.bytes.clear();
        }
        if (!nl)
            break;
        data = nl + 1;
        // Once an exit line has been routed, the rest of the piece is left unrouted.
        if (exiting)
            break;
    }
    return !refused;
}

void Relay::relayLine(int id, const char* line, size_t n, bool& selected) {
    if (posesAsRelayWord(line, n))
        return;
    if (!selected) {
        select(id);
        selected = true;
    }
    toInterp.append(line, n);
    toInterp += '\n';
}

void Relay::input(int id, const char* data, size_t n) {
    auto it = clients.find(id);
    if (it == clients.end())
        return;
    bool selected = false;
    bool ok = split(it->second, lineMax, data, n,
                    [&](const char* line, size_t len) { relayLine(id, line, len, selected); });
    if (!ok)
        actions.push_back({Action::Refused, id, std::string(), 0});
}

// An unknown or already closed id sends nothing, so each runner is closed at most once.
void Relay::close(int id) {
    if (clients.erase(id) == 0)
        return;
    select(id);
    appendNumberLine(toInterp, "sockClose", id);
}

// "DAEMON_EXIT " and the digits of a process id, as a whole line.
static bool exitLine(const char* line, size_t n, long& pid) {
    static const char word[] = "DAEMON_EXIT ";
    const size_t len = sizeof word - 1;
    // At most ten digits, and nothing may follow them.
    if (n <= len || n > len + 10 || std::memcmp(line, word, len) != 0)
        return false;
    long v = 0;
    for (size_t i = len; i < n; i++) {
        if (line[i] < '0' || line[i] > '9')
            return false;
        v = v * 10 + (line[i] - '0');
    }
    pid = v;
    return true;
}

// "DAEMON_HOLD ", a count, a blank and a connection id, as a whole line.
static bool holdLine(const char* line, size_t n, long& count, long& id) {
    static const char word[] = "DAEMON_HOLD ";
    const size_t len = sizeof word - 1;
    if (n <= len || std::memcmp(line, word, len) != 0)
        return false;
    long* target[] = {&count, &id};
    size_t i = len;
    for (int k = 0; k < 2; k++) {
        size_t start = i;
        long v = 0;
        // Each number has at most nine digits; the count is followed by exactly one blank and the
        // id ends the line. "DAEMON_HOLD 2 7" gives count 2 and id 7.
        while (i < n && i - start < 9 && line[i] >= '0' && line[i] <= '9')
            v = v * 10 + (line[i++] - '0');
        if (i == start || (k == 0 && (i == n || line[i++] != ' ')))
            return false;
        *target[k] = v;
    }
    return i == n;
}

void Relay::routeLine(const char* line, size_t n) {
    long pid = 0, id = 0;
    if (exitLine(line, n, pid)) {
        actions.push_back({Action::Exit, 0, std::string(), pid});
        exiting = true;
        return;
    }
    // `pid` holds the count here, carried as the action's number.
    if (holdLine(line, n, pid, id)) {
        actions.push_back({Action::Hold, static_cast<int>(id), std::string(), pid});
        return;
    }
    // The client id (decimal digits), one separator character, the text.
    size_t i = 0;
    while (i < n && i < 9 && line[i] >= '0' && line[i] <= '9')
        id = id * 10 + (line[i++] - '0');
    // The id needs a separator after it. A tenth digit fails the check, so "12 puts x" gives id 12
    // and text "puts x", while a bare "12" is dropped.
    if (i == 0 || i >= n || (line[i] >= '0' && line[i] <= '9'))
        return;
    const char* text = line + i + 1;
    size_t len = n - i - 1;
    if (!has(static_cast<int>(id)))
        return;
    static const char interrupt[] = "interrupt";
    // This is a prefix test, so any text beginning with "interrupt" becomes an out-of-band action.
    if (len >= sizeof interrupt - 1 && std::memcmp(text, interrupt, sizeof interrupt - 1) == 0) {
        actions.push_back({Action::Oob, static_cast<int>(id), std::string(), 0});
        return;
    }
    Action a{Action::Write, static_cast<int>(id), std::string(), 0};
    a.text.reserve(len + 1);
    a.text.append(text, len);
    a.text += '\n';
    actions.push_back(std::move(a));
}

void Relay::output(const char* data, size_t n) {
    if (exiting)
        return;
    bool ok = split(fromInterp, answerMax, data, n,
                    [&](const char* line, size_t len) { routeLine(line, len); });
    if (!ok)
        actions.push_back({Action::Refused, 0, std::string(), 0});
}

std::string relayTclWord(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {  // a newline would continue the line: its escape
            out += "\\n";
            continue;
        }
        // `'\0'` is excluded because `strchr` would match the string's terminator.
        if (c != '\0' && std::strchr(" \t\r\v\f\"$;[]\\{}", c))
            out += '\\';
        out += c;
    }
    return out;
}

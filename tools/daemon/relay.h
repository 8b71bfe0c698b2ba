// The line relay of the display daemon: runners' command lines go to the
// interpreter marked with their connection's id, and the interpreter's
// answer lines go back to the connection they name. The relay does no I/O
// itself: the daemon feeds it the bytes it reads and carries out what it
// asks for, so that the routing can be tested and fuzzed on its own.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class Relay {
public:
    // The longest line a runner may send; a longer one is refused (dropped
    // up to its newline) rather than buffered without end.
    static constexpr size_t lineMax = size_t(1) << 20;
    // The longest line the interpreter may write.
    static constexpr size_t answerMax = size_t(16) << 20;

    // What the daemon is asked to do for the connections.
    struct Action {
        enum Kind {
            Write,    // write text (a whole line with its newline) to client id
            Oob,      // send the out-of-band byte to client id
            Exit,     // the front end asked the daemon to end; pid asked for it
            Refused,  // a line of client id (id 0: of the interpreter) was too long
            Hold,     // the front end shows pid windows to read; runners up to id have ended
        };
        Kind kind;
        int id;
        std::string text;
        long pid;
    };

    // Bytes for the interpreter, in order; the daemon takes them away.
    std::string toInterp;
    // Actions for the connections, in order; the daemon takes them away.
    std::vector<Action> actions;

    // A runner connected: its id (1, 2, 3 ... never reused) and "sockOpen".
    int open();
    // Bytes read from a runner: its complete lines are relayed, the rest
    // waits for its newline. Lines that would pose as the daemon's own
    // relay lines are not relayed.
    void input(int id, const char* data, size_t n);
    // A runner's connection ended: "sockSelect" when needed, "sockClose".
    void close(int id);
    // Bytes read from the interpreter: each complete line is routed.
    // Routing stops at an Exit action. Besides answers, the interpreter
    // writes "DAEMON_EXIT pid" (end the daemon) and "DAEMON_HOLD n id"
    // (it shows n windows that the user must still read, and every runner
    // up to id has ended; id 0 claims no runner's end).
    void output(const char* data, size_t n);

    bool has(int id) const { return clients.count(id) != 0; }
    // The id given last (0 before the first).
    int lastOpened() const { return nextId - 1; }
    size_t clientCount() const { return clients.size(); }
    bool exitSeen() const { return exiting; }

private:
    struct Pending {
        std::string bytes;        // after the last newline so far
        bool discarding = false;  // dropping a refused line up to its newline
    };
    std::unordered_map<int, Pending> clients;
    Pending fromInterp;
    int nextId = 1;
    int lastId = -1;
    bool exiting = false;

    void select(int id);
    void relayLine(int id, const char* line, size_t n, bool& selected);
    void routeLine(const char* line, size_t n);
    // Splits data into lines through p; calls line() for each complete one
    // (without its newline); returns false when a line was refused.
    template <class LineFn>
    bool split(Pending& p, size_t max, const char* data, size_t n, LineFn line);
};

// Tcl word of a file name for the "source" line: each byte that Tcl would
// read as syntax or a word break gets a backslash.
std::string relayTclWord(const std::string& text);

// The display daemon's server, divided by job: the start and the end
// (daemon.cpp), the event loop (eventloop.cpp), taking connections and
// refusing other users' (admission.cpp), the front-end interpreter it starts
// and watches (interp.cpp), and relaying between the runners and the
// interpreter with the front end's hold count (connections.cpp). One thread
// turns the loop; every descriptor is non-blocking and is read or written
// only from there. A connection found dead is only marked during a turn and
// closed at its end, so that a relay action may still name it.
#pragma once

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/msg.h"
#include "tools/daemon/relay.h"

// Message numbers of the daemon.
constexpr int MSG_BANNER = -6411;
constexpr int MSG_VERSION = -6402;
constexpr int MSG_PRODUCT = -6401;
constexpr int MSG_STOPPING = -6500;
constexpr int MSG_STOPPED = -6501;
constexpr int MSG_NO_ANSWER = -6502;
constexpr int MSG_REFUSED = -6503;
constexpr int MSG_USAGE = -6504;
constexpr int MSG_FRONT_END_ENDED = -6505;
constexpr int MSG_UNKNOWN_SERVICE = -6506;
constexpr int MSG_OTHER_USER = -6507;
constexpr int MSG_NO_OWNER = -6508;
constexpr int MSG_FRONT_END_FAILED = -6509;
constexpr int MSG_CANNOT_RUN = -6510;
constexpr int MSG_MORE_REFUSED = -6511;

// Places of fatal errors: the number printed identifies the failing step.
constexpr int AT_INTERP_WRITE = 73;
constexpr int AT_INTERP_START = 176;
constexpr int AT_STOP_CONNECT = 298;
constexpr int AT_FREE_BIND = 340;
constexpr int AT_SOCKET = 425;
constexpr int AT_SERVICE = 437;
constexpr int AT_BIND = 442;
constexpr int AT_POLL = 466;
constexpr int AT_ACCEPT = 487;

// Connections taken per turn of the loop, and events handled per wait:
// a burst of connections does not keep the connected runners waiting.
constexpr int acceptBatch = 64;
constexpr int eventBatch = 256;
constexpr size_t readChunk = 65535;

struct DaemonOptions {
    bool autoExit = false;    // -A
    bool freeNumber = false;  // -a
    bool stop = false;        // -e
    bool echo = false;        // -l
    int number = 0;           // -n, or the number after -e
    std::string service = "6400";
    std::string program = "wish";
    std::string script;
};

// One runner connection.
struct Conn {
    int fd = -1;
    unsigned long peerInode = 0;  // the runner's end of the connection
    std::string out;              // bytes not yet written to it
    size_t outPos = 0;
    int oobPending = 0;  // out-of-band bytes to send once out is written
    bool dead = false;
    bool paused = false;  // not read while the interpreter's backlog is full
    uint32_t events = 0;  // what the event set watches for it
};

// Event-set tags of the daemon's own descriptors; a connection's tag is
// its id (1 and up, below these).
constexpr uint64_t TAG_WAKE = uint64_t(1) << 32;
constexpr uint64_t TAG_LISTEN = TAG_WAKE + 1;
constexpr uint64_t TAG_FROM_INTERP = TAG_WAKE + 2;
constexpr uint64_t TAG_TO_INTERP = TAG_WAKE + 3;
constexpr uint64_t TAG_INTERP_ERR = TAG_WAKE + 4;

// --- daemon.cpp: options, start, end ------------------------------------------

extern DaemonOptions opt;
extern int listenFd;
extern sockaddr_in listenAddr;  // every accepted connection's own end
extern int wakeFds[2];
// Taken by accept in place of a connection that finds no descriptor left.
extern int spareFd;
extern rlimit startLimit;  // the descriptor limit the interpreter gets
extern volatile sig_atomic_t stopRequested;

// Ends the daemon for the system error in errno, naming the failing step.
[[noreturn]] void daemonFatal(int line);
// Hands the runners what waits for them, closes them and ends with code;
// a connected requester (DAEMON_EXIT) gets SIGTERM.
[[noreturn]] void daemonShutdown(pid_t requester, int code);
// Message n with up to two arguments.
std::string daemonFormatted(int n, MsgArg a = {}, MsgArg b = {});
std::string daemonWithoutNewline(std::string text);
// The answer that tells a runner why it is not served: "error", the
// reason and a newline; the runner reports it.
std::string daemonErrorLine(const std::string& reason);

// --- eventloop.cpp ----------------------------------------------------------------

extern int epollFd;

void loopWatch(int op, int fd, uint64_t tag, uint32_t events);
void loopUnwatch(int fd);
// Whole milliseconds from now until t, as a wait's timeout; 0 once t has come.
int loopMsUntil(std::chrono::steady_clock::time_point t);
[[noreturn]] void loopServe();

// --- admission.cpp ----------------------------------------------------------------

// Takes up to acceptBatch waiting connections.
void admitSome();
// The count of refusals left out, once there are any.
void admitLogLeftOut();

// --- interp.cpp -------------------------------------------------------------------

extern pid_t interpPid;
extern int toInterpFd;
extern int fromInterpFd;
extern int interpErrFd;
// Set once the front end has ended: why, for the runners, and until when
// a daemon that could tell no runner waits for one.
extern bool interpEnded;
extern std::string endReason;
extern std::chrono::steady_clock::time_point failedUntil;

void interpStart();
bool interpBacklogFull();
void interpFlush();
// What the relay produced for the interpreter.
void interpForwardRelay();
bool interpReadErrors();
void interpRead();
void interpreterEnded();

// --- connections.cpp --------------------------------------------------------------

extern Relay relay;
extern std::unordered_map<int, Conn> conns;
extern std::vector<int> pausedIds;  // connections not read until the backlog shrinks

bool connHasOutput(const Conn& c);
void connRewatch(int id, Conn& c);
bool connFlush(Conn& c);
void connMarkDead(int id, Conn& c);
void connSweepDead();
bool connQueue(int id, Conn& c, const std::string& text, bool oob);
void connTakeActions();
void connEvent(int id, uint32_t events);

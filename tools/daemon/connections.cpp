#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/daemon/peerowner.h"
#include "tools/daemon/server.h"

Relay relay;
std::unordered_map<int, Conn> conns;
std::vector<int> pausedIds;

namespace {

// A runner that leaves this much unread is closed.
constexpr size_t clientBacklogMax = size_t(64) << 20;

std::vector<int> deadIds;  // connections to close at the end of the turn
// What the front end said last about the windows it shows (DAEMON_HOLD):
// whether it ever did, their count, and the last connection it had seen.
bool frontHolds = false;
long frontHeld = 0;
int frontSeenId = 0;

}  // namespace

bool connHasOutput(const Conn& c) { return c.outPos < c.out.size() || c.oobPending > 0; }

// Watches a connection for what it waits for now: input unless paused,
// room for its output while some waits.
void connRewatch(int id, Conn& c) {
    uint32_t want =
        (c.paused ? 0u : uint32_t(EPOLLIN)) | (connHasOutput(c) ? uint32_t(EPOLLOUT) : 0u);
    if (want != c.events && !c.dead) {
        loopWatch(EPOLL_CTL_MOD, c.fd, static_cast<uint64_t>(id), want);
        c.events = want;
    }
}

// Writes what waits for a connection; false when the connection failed.
bool connFlush(Conn& c) {
    while (c.outPos < c.out.size()) {
        ssize_t n = send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_NOSIGNAL);
        if (n > 0) {
            c.outPos += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        } else {
            return false;
        }
    }
    c.out.clear();
    c.outPos = 0;
    while (c.oobPending > 0) {
        static const char zero = 0;
        ssize_t n = send(c.fd, &zero, 1, MSG_OOB | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (n < 0 && errno != ENOBUFS)
            return false;
        c.oobPending--;
    }
    return true;
}

void connMarkDead(int id, Conn& c) {
    if (c.dead)
        return;
    c.dead = true;
    deadIds.push_back(id);
}

namespace {

// Writes what waits for a connection and watches it for the rest; a
// connection that failed is closed (that runner alone).
void writeOut(int id, Conn& c) {
    if (connFlush(c))
        connRewatch(id, c);
    else
        connMarkDead(id, c);
}

void closeConn(int id) {
    auto it = conns.find(id);
    if (it == conns.end())
        return;
    relay.close(id);
    interpForwardRelay();
    close(it->second.fd);  // also leaves the event set
    conns.erase(it);
}

// The process that a DAEMON_EXIT line names gets the stop signal only when
// it is one of this daemon's connected runners (the stop client stays
// connected until it is answered); any other number, and one that does
// not fit a process id, is no one: -1.
pid_t requesterOf(long pid) {
    if (pid < 1 || pid > INT_MAX)
        return -1;
    for (const auto& [id, c] : conns)
        if (c.peerInode != 0 && processHoldsSocket(static_cast<pid_t>(pid), c.peerInode))
            return static_cast<pid_t>(pid);
    return -1;
}

// With -A, the daemon ends once its last runner has left and its front
// end shows nothing more that the user must read: a front end that tells
// the windows it shows (DAEMON_HOLD) answers every runner's end with their
// count; until the answer that has seen the last runner's end comes, and
// while it counts windows, the daemon stays (and serves new runners).
void endIfIdle() {
    if (!opt.autoExit || !conns.empty() || relay.lastOpened() == 0)
        return;
    if (frontHolds && (frontSeenId != relay.lastOpened() || frontHeld > 0))
        return;
    // A runner that is already waiting to be accepted is not left
    // behind: it is taken and the daemon goes on.
    admitSome();
    if (conns.empty())
        daemonShutdown(-1, 0);
}

}  // namespace

// Closes the connections marked dead.
void connSweepDead() {
    if (deadIds.empty())
        return;
    std::vector<int> dead;
    dead.swap(deadIds);
    for (int id : dead)
        closeConn(id);
    endIfIdle();
}

// Queues text for a connection; false when it has left too much unread
// and is closed (that runner alone) instead.
bool connQueue(int id, Conn& c, const std::string& text, bool oob) {
    if (c.out.size() - c.outPos + text.size() > clientBacklogMax) {
        // A runner that does not read its answers is closed before its
        // backlog grows the daemon.
        std::string().swap(c.out);
        c.outPos = 0;
        connMarkDead(id, c);
        return false;
    }
    if (oob)
        c.oobPending++;
    else
        c.out += text;
    return true;
}

// Carries out what the relay asked for; the connections that got bytes
// are written once afterwards, not once per line.
void connTakeActions() {
    std::vector<Relay::Action> actions;
    actions.swap(relay.actions);
    std::vector<int> touched;
    bool held = false;
    for (const Relay::Action& a : actions) {
        switch (a.kind) {
            case Relay::Action::Write:
            case Relay::Action::Oob: {
                auto it = conns.find(a.id);
                if (it == conns.end() || it->second.dead)
                    break;
                bool idle = !connHasOutput(it->second);
                if (connQueue(a.id, it->second, a.text, a.kind == Relay::Action::Oob) && idle)
                    touched.push_back(a.id);
                break;
            }
            case Relay::Action::Exit:
                for (int id : touched)
                    if (!conns[id].dead)
                        connFlush(conns[id]);
                daemonShutdown(requesterOf(a.pid), 0);
            case Relay::Action::Refused:
                msgPrintf(stderr, msgGet(MSG_REFUSED),
                          static_cast<int>(a.id ? Relay::lineMax : Relay::answerMax), a.id);
                break;
            case Relay::Action::Hold:
                frontHolds = true;
                frontHeld = a.pid;
                frontSeenId = a.id;
                held = true;
                break;
        }
    }
    for (int id : touched) {
        Conn& c = conns[id];
        if (c.dead)
            continue;
        writeOut(id, c);
    }
    if (held)
        endIfIdle();
}

namespace {

void readConn(int id, Conn& c) {
    if (interpBacklogFull()) {
        // Left in its socket until the interpreter has taken more.
        c.paused = true;
        pausedIds.push_back(id);
        connRewatch(id, c);
        return;
    }
    static char buf[readChunk];
    ssize_t n = recv(c.fd, buf, sizeof buf, 0);
    if (n > 0) {
        relay.input(id, buf, static_cast<size_t>(n));
        interpForwardRelay();
        connTakeActions();
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        connMarkDead(id, c);
    }
}

}  // namespace

void connEvent(int id, uint32_t events) {
    auto it = conns.find(id);
    if (it == conns.end() || it->second.dead)
        return;
    Conn& c = it->second;
    if (events & EPOLLOUT)
        writeOut(id, c);
    if (c.dead)
        return;
    if (events & EPOLLIN)
        readConn(id, c);
    else if (events & (EPOLLERR | EPOLLHUP))
        connMarkDead(id, c);  // reset while it was not read
}

#include "runtime/run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/msg.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/init.h"
#include "runtime/signals.h"

static void putWindowId(int id) {
    char value[16];
    std::snprintf(value, sizeof value, "%d", id);
    setenv("TOVWINDOWID", value, 1);
}

// What the runner ignores for itself (SIGPIPE, SIGXFSZ: it reports the
// failing write instead) a child must start with by default, or a pipeline
// such as "producer | head" would see write errors instead of ending
// quietly. Only async-signal-safe calls: this runs between fork and exec.
static void childSignals() {
    struct sigaction byDefault = {};
    sigemptyset(&byDefault.sa_mask);
    byDefault.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &byDefault, nullptr);
    sigaction(SIGXFSZ, &byDefault, nullptr);
}

// RUN: the command through "sh -c", waited for as system() waits (SIGINT
// and SIGQUIT, which the terminal sends the child too, are ignored here
// meanwhile). A signal that ends the program still ends it at once.
static int runWaiting(const char* command) {
    std::fflush(nullptr);
    struct sigaction ignore = {}, savedInt, savedQuit;
    sigemptyset(&ignore.sa_mask);
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &savedInt);
    sigaction(SIGQUIT, &ignore, &savedQuit);
    pid_t pid = fork();
    if (pid == 0) {
        sigaction(SIGINT, &savedInt, nullptr);
        sigaction(SIGQUIT, &savedQuit, nullptr);
        childSignals();
        execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
        _exit(127);
    }
    int ws = -1;
    if (pid > 0) {
        while (waitpid(pid, &ws, 0) < 0) {
            if (errno != EINTR) {
                ws = -1;
                break;
            }
            sigPoll();
        }
    }
    sigaction(SIGINT, &savedInt, nullptr);
    sigaction(SIGQUIT, &savedQuit, nullptr);
    return ws;
}

static int runBackground(const char* command) {
    const char* shell = std::getenv("SHELL");
    if (!shell || !*shell)
        shell = "sh";
    std::fflush(nullptr);
    // Two forks: the middle process ends at once and is reaped here, so
    // the command is adopted by init and never stays a zombie of the runner.
    pid_t middle = fork();
    if (middle < 0)
        return -1;
    if (middle == 0) {
        pid_t child = fork();
        if (child < 0)
            _exit(1);
        if (child > 0)
            _exit(0);
        signal(SIGINT, SIG_IGN);
        signal(SIGQUIT, SIG_IGN);
        childSignals();
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0 && null != STDIN_FILENO) {
            dup2(null, STDIN_FILENO);
            close(null);
        }
        execlp(shell, shell, "-c", command, static_cast<char*>(nullptr));
        _exit(127);
    }
    int ws = 0;
    while (waitpid(middle, &ws, 0) < 0 && errno == EINTR)
        sigPoll();
    return WIFEXITED(ws) && WEXITSTATUS(ws) == 0 ? 0 : -1;
}

RtsScreenOps rtsScreenOps = {nullptr, nullptr};

int tovRun(const char* command, int withoutWaiting) {
    if (rtsScreenOps.release)
        rtsScreenOps.release();
    if (!withoutWaiting) {
        putWindowId(rtsWindowId());
        return runWaiting(command);
    }
    putWindowId(0);
    return runBackground(command);
}

// --- builtins ------------------------------------------------------------------

static std::string popCommand() {
    char* text = nullptr;
    op_popArg_CharP(text);
    return text ? text : "";
}

int rts_run(int nargs) {
    builtinArgs(nargs, 1, "r_flow", 169);
    std::string command = popCommand();
    tovRun(command.c_str(), 0);
    return 0;
}

int rts_runReturning(int nargs) {
    builtinArgs(nargs, 2, "r_flow", 173);
    Field* popped = nullptr;
    op_popArg_FieldP(popped);
    Field variable = *popped;  // the node is reused by the next push
    std::string command = popCommand();
    int rc = tovRun(command.c_str(), 0);
    op_pushV(&variable);
    op_pushVal_long(rc);
    op_AssF();
    return 0;
}

int rts_runWithoutWaiting(int nargs) {
    builtinArgs(nargs, 1, "r_flow", 179);
    std::string command = popCommand();
    tovRun(command.c_str(), 1);
    return 0;
}

int rts_exitProgram(int nargs) {
    builtinArgs(nargs, 1, "r_flow", 184);
    int16_t code = 0;
    op_popArg_short(code);
    myExit(code);
}

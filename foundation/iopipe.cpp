/*
 * Runs a command as a child process, with optional pipes to its standard input and from its
 * standard output. setCommandLine must come first: it splits the text into argv words and the
 * program's directory and name. startChildProcess then creates the pipes, forks, and wraps this
 * process's ends in the streams toChild and fromChild, which writeLine and readLine use line by
 * line. waitChildProcess reaps the child and reports how it ended; the destructor closes the
 * streams, so the child sees the end of its input.
 */
#include "foundation/iopipe.h"

#include "foundation/file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

IOPipe::~IOPipe() {
    closeStreams();
    if (childPid > 0) {
        // A child that does not end when its input closes is stopped.
        int status;
        // WNOHANG does not wait: a child that has not exited at this instant is killed, and the
        // blocking waitpid then reaps it.
        pid_t r = waitpid(childPid, &status, WNOHANG);
        if (r == 0) {
            kill(childPid, SIGKILL);
            waitpid(childPid, &status, 0);
        }
    }
    free(commandLine);
    free(words);
    free(progCopy);
}

void IOPipe::closeStreams() {
    if (toChild != nullptr)
        fclose(toChild);
    if (fromChild != nullptr)
        fclose(fromChild);
    toChild = nullptr;
    fromChild = nullptr;
}

// Words are split at unquoted blanks and tabs up to the first newline. A '"' only toggles whether
// blanks separate and stays in the word: cmd "a b" c gives cmd, "a b" with its quotes, and c.
// Words beyond MAX_WORDS are dropped.
void IOPipe::setCommandLine(const char* text) {
    free(commandLine);
    free(words);
    free(progCopy);
    commandLine = strdup(text != nullptr ? text : "");
    words = strdup(commandLine);
    progCopy = nullptr;
    progDir = nullptr;
    progName = nullptr;
    argc = 0;
    bool quoted = false;
    char* p = words;
    char* wordStart = nullptr;
    for (; *p != '\0' && *p != '\n'; p++) {
        bool separator = !quoted && (*p == ' ' || *p == '\t');
        if (*p == '"')
            quoted = !quoted;
        if (separator) {
            *p = '\0';
            if (wordStart != nullptr && argc < MAX_WORDS)
                argv[argc++] = wordStart;
            wordStart = nullptr;
        } else if (wordStart == nullptr) {
            wordStart = p;
        }
    }
    *p = '\0';
    if (wordStart != nullptr && argc < MAX_WORDS)
        argv[argc++] = wordStart;
    argv[argc] = nullptr;
    if (argc > 0) {
        // progCopy is cut at its last slash, which leaves argv[0] whole: "/usr/bin/tool" gives
        // progDir "/usr/bin" and progName "tool".
        progCopy = strdup(argv[0]);
        char* slash = strrchr(progCopy, '/');
        if (slash != nullptr) {
            *slash = '\0';
            progDir = progCopy;
            progName = slash + 1;
        } else {
            progName = progCopy;
        }
    }
}

// The child side: only async-signal-safe calls between fork and exec.
[[noreturn]] static void runChild(IOPipe& p, const int in[2], const int out[2]) {
    // dup2 clears close-on-exec on the copies at 0 and 1, so only those survive the exec. A failed
    // setup exits with 127, the status of a failed exec, and _exit leaves the copied stdio buffers
    // unflushed.
    if (p.stdInPipe && (dup2(in[0], 0) < 0))
        _exit(127);
    if (p.stdOutPipe && (dup2(out[1], 1) < 0))
        _exit(127);
    // Every other inherited descriptor is closed.
    if (close_range(3, ~0U, 0) != 0) {
        // The fallback when close_range fails: every descriptor up to the open-file limit, capped
        // at 65536 to bound the loop.
        long maxFd = sysconf(_SC_OPEN_MAX);
        if (maxFd < 0 || maxFd > 65536)
            maxFd = 65536;
        for (int fd = 3; fd < maxFd; fd++)
            close(fd);
    }
    // The child gets the default SIGPIPE even when this process ignores it.
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGPIPE, &dfl, nullptr);
    sigaction(SIGXFSZ, &dfl, nullptr);  // the same for the file-size limit
    if (p.startInShell)
        execlp("sh", "sh", "-c", p.commandLine, static_cast<char*>(nullptr));
    else
        execvp(p.argv[0], p.argv);
    _exit(127);
}

// -1 without a command line, -2 when it has no words, 1 when already started or when setup fails,
// 0 once started.
int IOPipe::startChildProcess() {
    if (commandLine == nullptr)
        return -1;
    if (argc == 0)
        return -2;
    if (started)
        return 1;
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    auto closeAll = [&] {
        for (int fd : {in[0], in[1], out[0], out[1]})
            if (fd >= 0)
                close(fd);
    };
    if ((stdInPipe && pipe2(in, O_CLOEXEC) != 0) || (stdOutPipe && pipe2(out, O_CLOEXEC) != 0)) {
        closeAll();
        return 1;
    }
    // With this process's standard input or output closed, a pipe takes
    // their numbers: the child's would then be lost (a descriptor put on
    // itself keeps its close-on-exec flag) and this process's own output
    // would go into the child's pipe. No end stays below 3.
    for (int* fd : {&in[0], &in[1], &out[0], &out[1]}) {
        if (*fd < 0 || *fd > 2)
            continue;
        // The lowest free descriptor from 3 upwards, close-on-exec like the pipe ends.
        int moved = fcntl(*fd, F_DUPFD_CLOEXEC, 3);
        if (moved < 0) {
            closeAll();
            return 1;
        }
        close(*fd);
        *fd = moved;
    }
    pid_t pid = fork();
    if (pid < 0) {
        closeAll();
        return 1;
    }
    if (pid == 0)
        runChild(*this, in, out);
    childPid = pid;
    started = true;
    if (stdInPipe) {
        close(in[0]);
        in[0] = -1;
        // An end that a stream now owns is set to -1, so that closeAll below does not close it a
        // second time behind the stream.
        toChild = fdopen(in[1], "w");
        if (toChild != nullptr)
            in[1] = -1;
    }
    if (stdOutPipe) {
        close(out[1]);
        out[1] = -1;
        fromChild = fdopen(out[0], "r");
        if (fromChild != nullptr)
            out[0] = -1;
    }
    // started is still true here, so waitChildProcess accepts the call and reaps the killed child
    // before the flag is cleared.
    if ((stdInPipe && toChild == nullptr) || (stdOutPipe && fromChild == nullptr)) {
        closeAll();
        closeStreams();
        kill(childPid, SIGKILL);
        waitChildProcess();
        started = false;
        return 1;
    }
    return 0;
}

int IOPipe::killChildProcess() {
    if (!started || childPid <= 0)
        return -1;
    kill(childPid, SIGKILL);
    return 0;
}

int IOPipe::waitChildProcess() {
    if (!started || childPid <= 0)
        return -1;
    int status;
    pid_t r;
    while ((r = waitpid(childPid, &status, 0)) < 0 && errno == EINTR)
        fileOnInterrupt();
    // Cleared so that the destructor never signals or waits for a process that has already been
    // reaped.
    childPid = -1;
    if (r < 0)
        return -1;
    // A child ended by a signal gives 128 plus its number: SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int IOPipe::writeLine(const char* text) {
    if (!started || toChild == nullptr)
        return -1;
    // Only whole lines are sent, so a child that reads by lines never waits on a partial one.
    if (text == nullptr || strchr(text, '\n') == nullptr)
        return -2;
    // A child that has gone must give an error, not end this process.
    struct sigaction ignore = {}, old;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // SIGPIPE is ignored only around this write and then restored, so a gone child shows up as a
    // failed write.
    sigaction(SIGPIPE, &ignore, &old);
    bool failed = fputs(text, toChild) == EOF || fflush(toChild) == EOF;
    sigaction(SIGPIPE, &old, nullptr);
    if (failed) {
        // The stream's error flag is cleared so that a later write is tried instead of failing at
        // once.
        clearerr(toChild);
        return -3;
    }
    return 0;
}

int IOPipe::readLine(char* buf, size_t size, size_t& length) {
    length = 0;
    if (!started || fromChild == nullptr || buf == nullptr || size == 0)
        return -1;
    // fgets takes an int size, so larger buffers are capped.
    if (size > 0x7FFFFFFF)
        size = 0x7FFFFFFF;
    if (fgets(buf, static_cast<int>(size), fromChild) == nullptr) {
        buf[0] = '\0';
        return -2;
    }
    length = strlen(buf);
    // A line longer than size - 1 comes back in pieces over several calls, only the last ending
    // with its newline; the end of the child's output returns -2.
    return length > 0 ? 0 : -2;
}

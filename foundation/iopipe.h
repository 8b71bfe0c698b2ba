// One child program started from a command line, optionally with a pipe to
// its standard input and one from its standard output, exchanging whole
// lines with it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>

class IOPipe {
public:
    static constexpr int MAX_WORDS = 99;  // words taken from a command line

    char* commandLine = nullptr;
    char* words = nullptr;     // copy split into words
    char* progCopy = nullptr;  // copy of the first word split at its last "/"
    const char* progDir = nullptr;
    const char* progName = nullptr;
    char* argv[MAX_WORDS + 1] = {};
    int argc = 0;
    bool started = false;
    int startInShell = 0;
    int stdInPipe = 1;
    int stdOutPipe = 1;
    pid_t childPid = -1;
    FILE* toChild = nullptr;
    FILE* fromChild = nullptr;

    IOPipe() = default;
    IOPipe(const IOPipe&) = delete;
    IOPipe& operator=(const IOPipe&) = delete;
    // Closes both streams and reaps the child (killing it when it still
    // runs), so no zombie is left.
    ~IOPipe();

    // Stores a copy and splits it: blanks and tabs separate words, a
    // newline ends the list, inside double quotes blanks belong to the word
    // (quotes kept); at most MAX_WORDS words.
    void setCommandLine(const char* text);
    const char* getCommandLine() const { return commandLine; }
    void setOptionStartInShell(int v) { startInShell = v; }
    void setOptionStdInPipe(int v) { stdInPipe = v; }
    void setOptionStdOutPipe(int v) { stdOutPipe = v; }
    int getOptionStartInShell() const { return startInShell; }
    int getOptionStdInPipe() const { return stdInPipe; }
    int getOptionStdOutPipe() const { return stdOutPipe; }
    bool isChildProcessStarted() const { return started; }

    // -1 without a command line, -2 with an empty one (no words), 1 when
    // the child cannot be created (pipes, fork or streams), 0 when it runs.
    // A program that cannot be executed ends the child with status 127.
    int startChildProcess();
    // -1 when not started, else SIGKILL to the child (reaped later): 0.
    int killChildProcess();
    // -1 when not started or there is no pipe to the child; -2 when the
    // text holds no newline (nothing written); -3 when writing fails, also
    // when the child has gone (no SIGPIPE ends this process); else 0.
    int writeLine(const char* text);
    // Reads one line (at most size - 1 bytes) into buf. -1 when not started
    // or there is no pipe from the child; -2 at end of input (length 0);
    // else 0 with length set.
    int readLine(char* buf, size_t size, size_t& length);
    // Waits for the child to end: its exit status, 128 + signal when a
    // signal ended it, -1 when not started or already reaped.
    int waitChildProcess();

private:
    void closeStreams();
};

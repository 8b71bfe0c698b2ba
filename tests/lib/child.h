// Runs a piece of test code in a child process and collects what it wrote
// and how it ended: for code that ends the process (error stops, fatal
// start-up errors, signals) or changes process-wide state (resources,
// environment, signal handlers).
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

struct ChildResult {
    int code = -1;    // exit status, or 128 + the signal that ended it
    std::string out;  // standard output
    std::string err;  // standard error
};

// Directories made by makeTempDir in this process; removed with what they
// hold when the process that made them ends.
struct TempDirs {
    pid_t owner = getpid();
    std::vector<std::string> dirs;
    ~TempDirs() {
        if (getpid() != owner)
            return;
        std::error_code ec;
        for (const std::string& d : dirs)
            std::filesystem::remove_all(d, ec);
    }
};

inline TempDirs& tempDirs() {
    static TempDirs t;
    return t;
}

// A fresh empty directory under TMPDIR (or /tmp). In a child of runChild
// TMPDIR is the child's own scratch directory, which the parent removes.
inline std::string makeTempDir(const char* tag) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tov-" + tag + "-XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (!made)
        return std::string();
    if (tempDirs().owner == getpid())
        tempDirs().dirs.push_back(made);
    return std::string(made);
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

inline std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Forks; the child runs body and then exits with 0 (body may end the
// process itself). Its standard output and error are collected.
inline ChildResult runChild(const std::function<void()>& body) {
    std::string dir = makeTempDir("child");
    std::string outPath = dir + "/out", errPath = dir + "/err";
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        close(out);
        close(err);
        setenv("TMPDIR", dir.c_str(), 1);
        body();
        std::exit(0);
    }
    ChildResult r;
    int ws = 0;
    if (pid > 0 && waitpid(pid, &ws, 0) == pid)
        r.code = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return r;
}

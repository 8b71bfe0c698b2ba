// Numbered messages from the compiled message file, the diagnostics that
// print them, the internal-error hook, i2a and the trace routines.
//
// Message texts are printf formats, but they come from a file: they are
// never handed to printf with arguments they do not expect. Every routine
// below formats through msgFormat, which takes its arguments as MsgArg
// values and checks each conversion against the argument it gets.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

// One argument of a numbered message: an integer, a floating value or a
// text. Built implicitly, so callers write msgError(-1338, name).
class MsgArg {
public:
    enum Kind : uint8_t { None, Int, Uint, Real, Text };
    Kind kind = None;
    long long i = 0;
    unsigned long long u = 0;
    double d = 0;
    const char* s = nullptr;

    MsgArg() = default;
    template <std::signed_integral T>
    MsgArg(T v) : kind(Int), i(v) {}
    template <std::unsigned_integral T>
    MsgArg(T v) : kind(Uint), u(v) {}
    template <class T>
    requires std::is_enum_v<T> MsgArg(T v) : kind(Int), i(static_cast<long long>(v)) {}
    MsgArg(double v) : kind(Real), d(v) {}
    MsgArg(const char* v) : kind(Text), s(v) {}
};

// Source position of the compilers' diagnostics: line, then file name.
struct MsgLocation {
    int line;
    const char* file;
};

// Formats fmt with the arguments like snprintf into out (size bytes, NUL
// always written when size > 0); returns the full length of the result.
// A conversion whose argument is missing is copied as it stands; an
// argument of another kind is printed in its own form; %n writes nothing.
size_t msgFormat(char* out, size_t size, const char* fmt, const MsgArg* args, int nargs);

// Writes a message text (from msgGet or msgGetNonl) formatted with the
// arguments to out, checked as msgFormat does; returns the length.
size_t msgPrintf(FILE* out, const char* text, MsgArg a = {}, MsgArg b = {}, MsgArg c = {});

// Opens the process-wide message file (created on first use). 0, or -1 when
// it cannot be opened; lookups then give the "Unknown error message" text.
int msgInit(const char* path);
// Text of message n, else of -n, else "Unknown error message %d.\n" with n.
// Static result, overwritten by the next lookup.
const char* msgGet(int n);
// msgGet's text with one trailing newline removed (own static buffer).
const char* msgGetNonl(int n);
// Text of message n (or -n), else the system's text for error |n| and "\n".
const char* msgGetSystem(int n);

// Message n formatted with a, b, c on the standard error; goes on.
void msgMessage(int n, MsgArg a = {}, MsgArg b = {}, MsgArg c = {});
// "ERROR(%d):" and message n; goes on.
void msgWarning(int n, MsgArg a = {}, MsgArg b = {}, MsgArg c = {});
// "SYS ERROR(%d,%d):%s\n" with n, e and msgGetSystem(e), then message n.
void msgSysWarning(int n, int e, MsgArg a = {}, MsgArg b = {}, MsgArg c = {});
// As msgWarning, then exit status -1.
[[noreturn]] void msgError(int n, MsgArg a = {}, MsgArg b = {}, MsgArg c = {});
// "SYS ERROR(%d):%s\n" with n and the text of errno, then message n; -1.
[[noreturn]] void msgSysError(int n, MsgArg a = {}, MsgArg b = {}, MsgArg c = {});
// "ERROR(%d):", message n formatted with file, line, a, b, then "\n"; -1.
[[noreturn]] void msgLocError(int n, const MsgLocation& loc, MsgArg a = {}, MsgArg b = {});

// Out of memory: "ERROR(-5102):" and message -5102 ("Out of memory while
// %s.") with what was being done, composed without the heap (the built-in
// text when the message file cannot give it); exit status -1.
constexpr int MSG_ERR_NO_MEMORY = -5102;
[[noreturn]] void msgNoMemory(const char* what);
// What the program is doing, for msgOnNoMemory: the routine that the
// programs install with std::set_new_handler, so that an allocation that
// fails says so instead of aborting.
extern const char* msgActivity;
[[noreturn]] void msgOnNoMemory();

// Flushes the standard output and closes its descriptor, at the end of a
// program whose output is its result: 0, or -1 with errno set when what
// was written could not all be written (a full disk, a file-size limit).
int msgFinishStdout();

// Default internal-error routine: "INTERNAL ERROR:%s(%d).\n", exit -1.
[[noreturn]] void defInternalError(const char* file, int line);

using InternalErrorProc = void (*)(const char* file, int line);

// The hook called for impossible states with the source name and line:
// msgInternalError("u_alloc", 26). Programs replace the routine by
// assigning to it (the runner raises a runtime error instead). A routine
// that returns still ends the process with -1, so callers never go on.
class InternalErrorHook {
public:
    InternalErrorProc proc;
    [[noreturn]] void operator()(const char* file, int line) const;
    InternalErrorHook& operator=(InternalErrorProc p);
};
extern InternalErrorHook msgInternalError;

// Compose a line from a printf format (from the program's code) and write
// it to the standard error in one piece. The kind (0 message, 1 error,
// 2 warning) does not change the output.
void ErrorDisplay(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void WarningDisplay(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void DoErrorDisplay(int kind, const char* text);

// Decimal text of n in the next of ten rotating static buffers.
const char* i2a(int n);

// Trace to the standard error when the resource "tovrun.tovdebug" is at
// least level; tovstderr always.
void tovdebug(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void tovstderr(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

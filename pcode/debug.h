// The debugger interface. With option -d the runner runs the program under
// a debugger that is itself a p-code program ("lib/tovdebug.pzm" under the
// install directory, entry function fdb_main). The debugger program gets
// control before the program starts, at each statement while stepping, at
// each breakpoint and at an error stop; it inspects and steers the program
// through the fdb_F_* builtins and the globals fdb_line, fdb_run_status and
// fdb_status. Breakpoints patch opcode 50 into the runner's private copy of
// the code (the file on disk is never touched).
#pragma once

#include <cstdint>

#include "pcode/exception.h"
#include "runtime/ext.h"

struct FunctionI;

// Set when the debugger is active (the interpreter's fdbInDebug and
// fdbStepInto are in pcode/interp.h).
extern int fdbDebug;

// The debugger program's globals (SMALLINT).
extern int16_t fdb_line;        // the line at which the program stands
extern int16_t fdb_run_status;  // FdbRunStatus
extern int16_t fdb_status;      // status of an error stop
enum FdbRunStatus : int16_t {
    FDB_NOT_STARTED = 0,
    FDB_RUNNING = 1,
    FDB_RETURNED = 2,  // P_main returned
    FDB_ERROR = 3,     // stopped on an error
};

// Debugger start, after every module of the program is loaded and linked:
// reads the modules' sources, builds the symbol tree, creates the globals,
// registers fdbFunctions, loads and links the debugger program. 0, or the
// link failure (-1339). Without fdb_main: fatal -1338.
int fdbInit();
// The same with the debugger program taken from path (tests).
int fdbStart(const char* path);

// Runs P_main under the debugger without end: the debugger program before
// the start and each time P_main has returned. The process ends through an
// exit of the program or of the debugger program.
[[noreturn]] void fdbRun(FunctionI* main);
// The parts of fdbRun: the state before the first start, then one round
// (the debugger program, then P_main).
void fdbPrepare(FunctionI* main);
void fdbRunOnce(FunctionI* main);

// Runs the debugger program on the interrupted state (the current
// function, module and locals); the program's status and pending
// exception are kept across it.
void fdbPcDebug();
// 1 when ip starts a statement of the current function (an entry of its
// line table); then fdb_line is that entry's line.
int fdbIsStmt(const uint8_t* ip);
// The opcode that the breakpoint patched at ip - 1 replaced, or 0.
int fdbBreakCode(const uint8_t* ip);
// Error stop: without the debugger or inside the debugger program the
// ordinary stop; else the error-log entry, the debugger program is shown
// the error (fdb_run_status 3, fdb_status), then exit -1.
[[noreturn]] void fdbErrStop(const char* module, int line);

// Breakpoint at the first statement of a function: 1, or -1 for an
// unknown function (or one without statements).
int breakIn(const char* function);
// Breakpoint at the first statement of that line in a function of the
// module: set (1) or, when one is there, removed (0); -1 when the module
// or the line is not found.
int breakAt(const char* module, int line);

// Forgets the debugger: breakpoints (their bytes restored), symbols, walks
// and the interpreter's hooks (tests only).
void fdbReset();

// The builtins (arguments popped last first; a wrong count is an internal
// error "p_fdb").
int fdb_F_run(int nargs);
int fdb_F_step(int nargs);
int fdb_F_next(int nargs);
int fdb_F_continue(int nargs);
int fdb_F_symb_first(int nargs);
int fdb_F_symb_next(int nargs);
int fdb_F_symb_seek(int nargs);
int fdb_F_symb_isroot(int nargs);
int fdb_F_symb_type(int nargs);
int fdb_F_symb_size(int nargs);
int fdb_F_symb_value(int nargs);
int fdb_F_symb_name(int nargs);
int fdb_F_src_first(int nargs);
int fdb_F_src_next(int nargs);
int fdb_F_src_isbreak(int nargs);
int fdb_F_file(int nargs);
int fdb_F_function(int nargs);
int fdb_F_function_first(int nargs);
int fdb_F_function_next(int nargs);
int fdb_F_function_module(int nargs);
int fdb_F_function_line(int nargs);
int fdb_F_function_exist(int nargs);
int fdb_F_break_first(int nargs);
int fdb_F_break_next(int nargs);
int fdb_F_break_src(int nargs);
int fdb_F_break_line(int nargs);
int fdb_F_break_function(int nargs);
int fdb_F_break_at(int nargs);
int fdb_F_break_in(int nargs);
int fdb_F_module_first(int nargs);
int fdb_F_module_next(int nargs);
int fdb_F_module_exist(int nargs);
int fdb_F_data_value(int nargs);
int fdb_F_data_debug(int nargs);

// The row of each debugger builtin (name, function, argument and result
// counts), defined once: the runtime table rtsFunctions and the debugger's
// own table list these rows, each table in its own fixed order.
inline constexpr UsrFunction fdb_F_run_row{"fdb_F_run", fdb_F_run, 0, 0};
inline constexpr UsrFunction fdb_F_step_row{"fdb_F_step", fdb_F_step, 0, 0};
inline constexpr UsrFunction fdb_F_next_row{"fdb_F_next", fdb_F_next, 0, 0};
inline constexpr UsrFunction fdb_F_continue_row{"fdb_F_continue", fdb_F_continue, 0, 0};
inline constexpr UsrFunction fdb_F_symb_first_row{"fdb_F_symb_first", fdb_F_symb_first, 1, 1};
inline constexpr UsrFunction fdb_F_symb_next_row{"fdb_F_symb_next", fdb_F_symb_next, 0, 1};
inline constexpr UsrFunction fdb_F_symb_seek_row{"fdb_F_symb_seek", fdb_F_symb_seek, 1, 0};
inline constexpr UsrFunction fdb_F_symb_isroot_row{"fdb_F_symb_isroot", fdb_F_symb_isroot, 0, 1};
inline constexpr UsrFunction fdb_F_symb_type_row{"fdb_F_symb_type", fdb_F_symb_type, 0, 1};
inline constexpr UsrFunction fdb_F_symb_size_row{"fdb_F_symb_size", fdb_F_symb_size, 0, 1};
inline constexpr UsrFunction fdb_F_symb_value_row{"fdb_F_symb_value", fdb_F_symb_value, 0, 1};
inline constexpr UsrFunction fdb_F_symb_name_row{"fdb_F_symb_name", fdb_F_symb_name, 0, 1};
inline constexpr UsrFunction fdb_F_src_first_row{"fdb_F_src_first", fdb_F_src_first, 2, 1};
inline constexpr UsrFunction fdb_F_src_next_row{"fdb_F_src_next", fdb_F_src_next, 0, 1};
inline constexpr UsrFunction fdb_F_src_isbreak_row{"fdb_F_src_isbreak", fdb_F_src_isbreak, 0, 1};
inline constexpr UsrFunction fdb_F_file_row{"fdb_F_file", fdb_F_file, 0, 1};
inline constexpr UsrFunction fdb_F_function_row{"fdb_F_function", fdb_F_function, 0, 1};
inline constexpr UsrFunction fdb_F_function_first_row{"fdb_F_function_first", fdb_F_function_first,
                                                      0, 1};
inline constexpr UsrFunction fdb_F_function_next_row{"fdb_F_function_next", fdb_F_function_next, 0,
                                                     1};
inline constexpr UsrFunction fdb_F_function_module_row{"fdb_F_function_module",
                                                       fdb_F_function_module, 0, 1};
inline constexpr UsrFunction fdb_F_function_line_row{"fdb_F_function_line", fdb_F_function_line, 0,
                                                     1};
inline constexpr UsrFunction fdb_F_function_exist_row{"fdb_F_function_exist", fdb_F_function_exist,
                                                      1, 1};
inline constexpr UsrFunction fdb_F_break_first_row{"fdb_F_break_first", fdb_F_break_first, 0, 1};
inline constexpr UsrFunction fdb_F_break_next_row{"fdb_F_break_next", fdb_F_break_next, 0, 1};
inline constexpr UsrFunction fdb_F_break_src_row{"fdb_F_break_src", fdb_F_break_src, 0, 1};
inline constexpr UsrFunction fdb_F_break_line_row{"fdb_F_break_line", fdb_F_break_line, 0, 1};
inline constexpr UsrFunction fdb_F_break_function_row{"fdb_F_break_function", fdb_F_break_function,
                                                      0, 1};
inline constexpr UsrFunction fdb_F_break_at_row{"fdb_F_break_at", fdb_F_break_at, 2, 1};
inline constexpr UsrFunction fdb_F_break_in_row{"fdb_F_break_in", fdb_F_break_in, 1, 1};
inline constexpr UsrFunction fdb_F_module_first_row{"fdb_F_module_first", fdb_F_module_first, 0, 1};
inline constexpr UsrFunction fdb_F_module_next_row{"fdb_F_module_next", fdb_F_module_next, 0, 1};
inline constexpr UsrFunction fdb_F_module_exist_row{"fdb_F_module_exist", fdb_F_module_exist, 1, 1};
inline constexpr UsrFunction fdb_F_data_value_row{"fdb_F_data_value", fdb_F_data_value, 1, 1};
inline constexpr UsrFunction fdb_F_data_debug_row{"fdb_F_data_debug", fdb_F_data_debug, 1, 0};
inline constexpr UsrFunction error_F_raise_row{"error_F_raise", error_F_raise, 1, 0};

// The debugger's builtin table, registered at debugger start.
constexpr int FDB_FUNCTION_COUNT = 35;
extern const UsrFunction fdbFunctions[FDB_FUNCTION_COUNT + 1];

/*
 * Handles a pending runtime exception for the running function. fDoExeption reads the exception
 * class and then clears it. It searches the function's WHENEVER rows from newest to oldest for one
 * declared before the current code offset with a matching kind. perform then carries out that
 * row's action: continue, stop, log and call a handler, or log and jump. Fatal errors, and errors
 * with no applicable row, end in pcErrorStop.
 */
#include "pcode/exception.h"

#include "foundation/msg.h"
#include "pcode/glob.h"
#include "pcode/interp.h"
#include "pcode/load.h"
#include "pcode/module.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/errlog.h"
#include "runtime/errors.h"

void pcErrorStop() {
    const char* module = currSrcFile();
    int line = currLine();
    if (fdbOps.errStop && !fdbInDebug)
        fdbOps.errStop(module, line);
    rts_errStop(module, line);
}

void routineMissing(const char* name) {
    rtsSetFormMsg(name);
    runError(PC_ERR_NO_ROUTINE);
}

namespace {

constexpr unsigned kindBit(WheneverKind k) { return 1u << k; }

// The newest row in force (below the current position) of one of the kinds.
const ExceptionRow* findRow(const FunctionI* f, int pos, unsigned kinds) {
    for (int i = f->nExceptions - 1; i >= 0; i--) {
        const ExceptionRow& r = f->exceptions[i];
        // Only rows placed before the current position apply. For example, with rows at offsets 10
        // and 40 and pos 30, the row at 10 is chosen.
        if (r.offset < pos && (kinds & (1u << r.kind)))
            return &r;
    }
    return nullptr;
}

void perform(FunctionI* f, const ExceptionRow& r) {
    switch (r.action) {
        case WA_CONTINUE:
            return;
        case WA_STOP:
            pcErrorStop();
        case WA_CALL: {
            rts_errLog(currSrcFile(), currLine());
            // The handler's results, if any, are not wanted here.
            stDecr(callRow(&f->module->calls[r.arg], 0));
            return;
        }
        case WA_GOTO:
            rts_errLog(currSrcFile(), currLine());
            Load::ip = f->code + r.arg;
            return;
    }
}

}  // namespace

void fDoExeption(FunctionI* f, const uint8_t* ip) {
    int cls = exeptionClass;
    // The flag and class are cleared before any action runs, so a called handler or the stop
    // starts with no exception pending.
    run &= uint8_t(~RUN_EXCEPTION);
    exeptionClass = 0;
    int pos = int(ip - f->code);
    const ExceptionRow* r;
    if (cls & EXC_FATAL) {
        pcErrorStop();
    } else if (cls & EXC_EXPRESSION) {
        r = findRow(f, pos, kindBit(WK_ERROR) | kindBit(WK_ANYERROR));
        // An expression error is handled only by an ANYERROR row; if the newest applicable row is
        // a plain ERROR row, the program stops.
        if (!r || r->kind == WK_ERROR)
            pcErrorStop();
        perform(f, *r);
    } else if (cls & (EXC_ERROR | EXC_ERROR8)) {
        r = findRow(f, pos, kindBit(WK_ERROR) | kindBit(WK_ANYERROR));
        if (!r)
            pcErrorStop();
        perform(f, *r);
    } else if (cls & EXC_WARNING) {
        r = findRow(f, pos, kindBit(WK_WARNING));
        if (!r)
            return;
        // The status is set to warning only when the row does more than continue.
        if (r->action != WA_CONTINUE)
            status = warning;
        perform(f, *r);
    } else if (cls & EXC_NOTFOUND) {
        r = findRow(f, pos, kindBit(WK_NOTFOUND));
        if (r)
            perform(f, *r);
    }
}

int error_F_raise(int nargs) {
    builtinArgs(nargs, 1, "p_fdb", __LINE__);
    int16_t code;
    op_popArg_short(code);
    errRaise(code);
    return 0;
}

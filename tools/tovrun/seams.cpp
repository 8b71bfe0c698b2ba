/*
 * Connects the lower layers to the run-time. rtsInstallSeams assigns the run-time's procedures and
 * operation tables to the seam variables those layers call through. rtsEmptySeam goes over every
 * slot of those seams and names the first required one still null. rtsInit calls the installer at
 * start-up and, in builds without NDEBUG, runs the check right after it.
 */
#include "tools/tovrun/seams.h"

#include "dialogs/dbuiltins.h"
#include "foundation/file.h"
#include "foundation/msg.h"
#include "frontend/ui.h"
#include "pcode/interp.h"
#include "pcode/runner.h"
#include "report/report.h"
#include "runtime/dbenv.h"
#include "runtime/errors.h"
#include "runtime/run.h"
#include "runtime/signals.h"
#include "runtime/status.h"
#include "screen/window.h"
#include "sql/sqlinit.h"
#include "sql/sqlloc.h"
#include "values/field.h"

// Whole tables such as sqlBackOps and dialogWindowOps are assigned as they stand. The braced lists
// fill the other seams' members by position, so reordering a seam's members means changing its
// list here.
void rtsInstallSeams() {
    msgInternalError = internalErrorProc;
    fileOps = {sigPollStop};
    fieldOps = {runError, dialogHandleFree};
    fieldLocatorOps = sqlLocatorOps;
    rtsProgram = {pcSrcFile, pcSrcLine, pcReportFunction, rtsRaisePending};
    rtsScreenOps = {Ui::setTerm, Ui::showErrorStop};
    dbBackOps = sqlBackOps;
    repOps = {rts_reportSetOperation};
    wndDialogOps = dialogWindowOps;
}

namespace {

// A slot of a seam: its name and whether it is filled. An optional slot
// says why it may stay empty; the check passes it by.
struct Slot {
    // Reported when the slot is empty.
    const char* name;
    bool filled;
    // Null for a required slot; otherwise the reason it may stay empty.
    const char* optional;
};

}  // namespace

// Returns the first empty required slot in the table's order, or nullptr when every required slot
// is filled. With only dbBackOps.interrupt and fdbOps empty it still returns nullptr, since both
// carry a reason.
const char* rtsEmptySeam() {
    const Slot slots[] = {
        {"msgInternalError", msgInternalError.proc != nullptr, nullptr},
        {"fileOps.interrupted", fileOps.interrupted != nullptr, nullptr},
        {"fieldOps.runError", fieldOps.runError != nullptr, nullptr},
        {"fieldOps.handleFree", fieldOps.handleFree != nullptr, nullptr},
        {"fieldLocatorOps.isNull", fieldLocatorOps.isNull != nullptr, nullptr},
        {"fieldLocatorOps.initNull", fieldLocatorOps.initNull != nullptr, nullptr},
        {"fieldLocatorOps.assign", fieldLocatorOps.assign != nullptr, nullptr},
        {"fieldLocatorOps.autoFree", fieldLocatorOps.autoFree != nullptr, nullptr},
        {"fieldLocatorOps.assignChar", fieldLocatorOps.assignChar != nullptr, nullptr},
        {"rtsProgram.file", rtsProgram.file != nullptr, nullptr},
        {"rtsProgram.line", rtsProgram.line != nullptr, nullptr},
        {"rtsProgram.reportFunction", rtsProgram.reportFunction != nullptr, nullptr},
        {"rtsProgram.raise", rtsProgram.raise != nullptr, nullptr},
        {"rtsScreenOps.release", rtsScreenOps.release != nullptr, nullptr},
        {"rtsScreenOps.showStop", rtsScreenOps.showStop != nullptr, nullptr},
        {"dbBackOps.message", dbBackOps.message != nullptr, nullptr},
        {"dbBackOps.setDebug", dbBackOps.setDebug != nullptr, nullptr},
        {"dbBackOps.parameter", dbBackOps.parameter != nullptr, nullptr},
        {"dbBackOps.interrupt", dbBackOps.interrupt != nullptr,
         "the back-end sets it only while SQL interrupts are on"},
        {"repOps.setOperation", repOps.setOperation != nullptr, nullptr},
        {"wndDialogOps.menuDestroy", wndDialogOps.menuDestroy != nullptr, nullptr},
        {"wndDialogOps.menuDisplay", wndDialogOps.menuDisplay != nullptr, nullptr},
        {"wndDialogOps.keyLabelsRedraw", wndDialogOps.keyLabelsRedraw != nullptr, nullptr},
        {"fdbOps", fdbOps.pcDebug != nullptr, "the debugger fills it when it starts"},
        {"rtsErrStopTrap", rtsErrStopTrap != nullptr,
         "tests and fuzz targets only: an error stop becomes an exception they catch"},
    };
    // An optional slot is passed by whether or not it is filled; fdbOps is judged by pcDebug
    // alone.
    for (const Slot& s : slots)
        if (!s.filled && !s.optional)
            return s.name;
    return nullptr;
}

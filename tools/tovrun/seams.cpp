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
#include "runtime/status.h"
#include "screen/window.h"
#include "values/field.h"

void rtsInstallSeams() {
    rtsSrcPos = {pcSrcFile, pcSrcLine};
    rtsScreenRelease = Ui::setTerm;
}

const char* rtsEmptySeam() {
    struct Slot {
        const char* name;
        bool filled;
    };
    const Slot slots[] = {
        {"rtsSrcPos", rtsSrcPos.file && rtsSrcPos.line},
        {"rtsScreenRelease", rtsScreenRelease != nullptr},
        {"fieldRunError", fieldRunError != nullptr},
        {"fieldHandleFree", fieldHandleFree != nullptr},
        {"fieldLocatorOps", fieldLocatorOps.isNull && fieldLocatorOps.initNull &&
                                fieldLocatorOps.assign && fieldLocatorOps.autoFree &&
                                fieldLocatorOps.assignChar},
        {"fileInterrupted", fileInterrupted != nullptr},
        {"dbTextOps", dbTextOps.message && dbTextOps.setDebug && dbTextOps.parameter},
        {"memInfoBackEnd", memInfoBackEnd != nullptr},
        {"repSetOpProc", repSetOpProc != nullptr},
        {"wndDialogOps",
         wndDialogOps.menuDestroy && wndDialogOps.menuDisplay && wndDialogOps.keyLabelsRedraw},
    };
    for (const Slot& s : slots)
        if (!s.filled)
            return s.name;
    return nullptr;
}

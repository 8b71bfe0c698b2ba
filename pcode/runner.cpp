/*
 * Loads the library program at most once, runs P_main through the interpreter (handing it to the
 * debugger first when fdbDebug is set), and lets C code call named p-code functions on arguments
 * already pushed. libraryLoaded is shared by pLoadLibrary, pLoadLibraryIfPresent and pRun, so the
 * library is read only once, whichever of them runs first.
 */
#include "pcode/runner.h"

#include <cstdio>
#include <string>

#include "foundation/file.h"
#include "foundation/msg.h"
#include "foundation/obj.h"
#include "pcode/debug.h"
#include "pcode/exception.h"
#include "pcode/glob.h"
#include "pcode/interp.h"
#include "pcode/load.h"
#include "pcode/module.h"
#include "runtime/init.h"

static bool libraryLoaded = false;

void pLoadLibrary() {
    if (libraryLoaded)
        return;
    // Set before the load, so a second call returns even while the first load is still running.
    libraryLoaded = true;
    std::string lib = rtsInstallPath("lib/libtov.pzx");
    Load::loadPCode(lib.c_str());
}

void pLoadLibraryIfPresent() {
    if (File::readable(rtsInstallPath("lib/libtov.pzx").c_str()))
        pLoadLibrary();
}

int pLinkAll() {
    int rc = 0;
    for (Module* m = Module::first; m; m = m->next)
        if (m->mLink(0) != 0)
            rc = 1;
    return rc;
}

int reportWrap(int n) {
    // The interpreter's result count is dropped, so the report writer always sees 0.
    fInterprete(currFunction, n);
    return 0;
}

ProgramFunction pcReportFunction() { return reportWrap; }

int pRun() {
    pLoadLibrary();
    FunctionI* main = FunctionI::fLookup("P_main");
    if (!main)
        msgError(PC_ERR_NOT_FOUND, "main");
    if (fdbDebug)
        fdbRun(main);
    fInterprete(main, 0);
    rtsExit();
    return 0;
}

int fCall(const char* name, int nargs) {
    FunctionI* f = FunctionI::fLookup(name);
    if (!f)
        msgError(PC_ERR_NOT_FOUND, name);
    return fInterprete(f, nargs);
}

int helpsession_1() { return fCall("helpsession", 1); }
int tov_report_start_5() { return fCall("tov_report_start", 5); }
int tov_report_show_page_2() { return fCall("tov_report_show_page", 2); }
int tov_report_finish_0() { return fCall("tov_report_finish", 0); }

int pSize(const char* name) {
    long g = 0, m = 0, f = 0, c = 0;
    for (Glob* gl = Glob::first; gl; gl = gl->next)
        if (gl->cells && gl->cells->type)
            g += gl->cells->type->len;
    for (Module* mo = Module::first; mo; mo = mo->next)
        m += mo->data.type.len;
    for (FunctionI* fn = FunctionI::first; fn; fn = fn->next) {
        f += fn->locals.type.len;
        c += fn->codeSize;
    }
    std::printf("%25s: g=%5ld m=%5ld f=%5ld c=%5ld t=%5d\n", name, g, m, f, c, Load::tSize);
    return 0;
}

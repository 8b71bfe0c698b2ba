/*
 * Starts the run-time before the program loads, for the run and debugger modes. It records the
 * arguments, finds the resource and message files under the install directory, and starts the
 * environment, formats, interface, stack, keys, back-end, signals, exit handling and reports. The
 * seams are filled last and, in builds without NDEBUG, checked.
 */
#include "tools/tovrun/rtsinit.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialogs/dbuiltins.h"
#include "foundation/file.h"
#include "foundation/msg.h"
#include "foundation/res.h"
#include "frontend/ui.h"
#include "report/report.h"
#include "runtime/dbenv.h"
#include "runtime/errors.h"
#include "runtime/init.h"
#include "runtime/run.h"
#include "runtime/signals.h"
#include "runtime/stack.h"
#include "screen/window.h"
#include "sql/sqlinit.h"
#include "terminal/keyval.h"
#include "terminal/ttyinkey.h"
#include "tools/tovrun/seams.h"
#include "values/date.h"
#include "values/field.h"
#include "values/mydec.h"

// Of DBDELIMITER only the first character is kept, so ';x' gives ';'. An unset or empty value
// leaves defaultDelimiter as it was.
static void readPaths() {
    rtsSetSearchPaths(dbGetenv("DBPATH"));
    const char* delim = dbGetenv("DBDELIMITER");
    if (delim && *delim)
        defaultDelimiter = *delim;
}

void rtsInit(int argc, char** argv) {
    rtsSetArgs(argc, argv);
    // Set here so that rtsInstallPath resolves under TOVDIR, else /usr/quant, before the resource
    // and message paths are built.
    File::setTopDir("TOVDIR", "/usr/quant");
    const char* res = std::getenv("TOVRESDIR");
    // TOVRESDIR, when set, replaces the install directory's etc.
    rtsSetResDir(res ? res : rtsInstallPath("etc").c_str());
    rtsSetProgName(argc > 0 ? argv[0] : "");

    std::string msgPath = rtsInstallPath("msg/tovrts.cmg");
    if (msgInit(msgPath.c_str()) != 0) {
        std::fprintf(stderr, "Can not open msg file '%s'\n", msgPath.c_str());
        msgInternalError("r_init", 372);
    }

    giInit();
    initEnv();
    readPaths();
    setDbdate(dbGetenv("DBDATE"), dbGetenv("DBCENTURY"));
    setDbmoney(dbGetenv("DBFORMAT"), dbGetenv("DBMONEY"));
    Ui::initGui(std::getenv("TOVGUI"));
    Stack::init();
    KeyVal::init();
    ttyCharTableIn = Ui::charTableIn;
    sqlInit();
    sigDefault();
    rtsSetPid(getpid());
    rtsAtExit(Ui::exitGui);
    rtsAtExit(windowExit);
    reportInit();
    dialogsInit();
    // rtsExit is registered with the C library, apart from the handlers given to rtsAtExit above.
    std::atexit(rtsExit);
    arrayIgnoreRangeError = Res::resGetNum("tovrun.arrayIgnoreRangeError");
    const char* fill = Res::resGet("Dialog.fillChar");
    if (fill && *fill)
        Ui::setFillChar(*fill);
    rtsInstallSeams();
    // The trace switch goes to the back-end through its seam.
    const char* sqlDebug = std::getenv("TOVSQLDEBUG");
    // An unset TOVSQLDEBUG, or one that does not start with digits, gives 0.
    dbSetDebug(sqlDebug ? static_cast<int>(std::strtol(sqlDebug, nullptr, 10)) : 0);
#ifndef NDEBUG
    if (const char* empty = rtsEmptySeam()) {
        std::fprintf(stderr, "tovrun: the start-up left the seam %s empty\n", empty);
        std::abort();
    }
#endif
}

// tovrun: the runner's process entry.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "foundation/file.h"
#include "foundation/getopt.h"
#include "foundation/msg.h"
#include "foundation/res.h"
#include "foundation/version.h"
#include "pcode/debug.h"
#include "pcode/glob.h"
#include "pcode/interp.h"
#include "pcode/load.h"
#include "pcode/plink.h"
#include "pcode/runner.h"
#include "pcode/usrtab.h"
#include "runtime/ext.h"
#include "runtime/init.h"
#include "sql/sqlback.h"
#include "tools/tovrun/meminfo.h"
#include "tools/tovrun/rtsfunc.h"
#include "tools/tovrun/rtsinit.h"

constexpr int RUN_ERR_NO_PROGRAM = -5100;  // no program named on the command line
constexpr int RUN_ERR_STDOUT = -5101;      // the standard output could not be written

namespace {

// What the command line asks for; the last of -l, -s, -d, -r wins.
enum RunnerMode { MODE_RUN = 0, MODE_LINK = 1, MODE_SIZES = 2, MODE_DEBUG = 3, MODE_LISTING = 4 };

struct RunnerOptions {
    RunnerMode mode = MODE_RUN;
    bool memInfo = false;              // -M
    const char* outputFile = nullptr;  // -o
    bool version = false;              // -V
};

// Reads the options "Mo:lxrdsV"; false for -x or an unknown option.
bool parseOptions(int argc, char** argv, RunnerOptions& opt) {
    int c;
    while ((c = getopt(argc, argv, "Mo:lxrdsV")) != -1) {
        switch (c) {
            case 'M':
                opt.memInfo = true;
                break;
            case 'o':
                opt.outputFile = optarg;
                break;
            case 'l':
                opt.mode = MODE_LINK;
                break;
            case 's':
                opt.mode = MODE_SIZES;
                break;
            case 'd':
                opt.mode = MODE_DEBUG;
                break;
            case 'r':
                opt.mode = MODE_LISTING;
                break;
            case 'V':
                opt.version = true;
                return true;
            default:  // -x and unknown letters
                return false;
        }
    }
    return true;
}

// Opens "msg/tovrts.cmg" under the install directory or ends the process.
void openMessageFile() {
    std::string path = rtsInstallPath("msg/tovrts.cmg");
    if (!File::readable(path.c_str()) || msgInit(path.c_str()) != 0) {
        fprintf(stderr, "Cannot read message file:%s\n", path.c_str());
        exit(-1);
    }
}

// Descriptors 0-2 that were closed at start (bit n for descriptor n): a
// mode whose output is its result still reports a closed standard output,
// although /dev/null stands in its place.
unsigned closedAtStart = 0;

// The end of a mode whose output is its result: what could not be written
// is reported, and the status is -1 then.
int finishOutput(int rc) {
    if (closedAtStart & 2u) {
        errno = EBADF;
        msgSysError(RUN_ERR_STDOUT);
    }
    if (msgFinishStdout() != 0)
        msgSysError(RUN_ERR_STDOUT);
    return rc;
}

int printVersion() {
    msgPrintf(stdout, msgGetNonl(VERSION_MSG_RUNNER), tovVersionText);
    msgPrintf(stdout, msgGet(VERSION_MSG_VERSION), tovVersionText);
    msgPrintf(stdout, msgGet(VERSION_MSG_BUILT), __DATE__, __TIME__);
    msgPrintf(stdout, msgGet(VERSION_MSG_DATABASE), dbVersion);
    msgPrintf(stdout, msgGet(VERSION_MSG_PRODUCT));
    return finishOutput(0);
}

// Loads, links and runs the program (argv[0]) in the run and debugger
// modes; prints its sizes or listing in the others.
int runProgram(const RunnerOptions& opt, int argc, char** argv) {
    const bool running = opt.mode == MODE_RUN || opt.mode == MODE_DEBUG;
    if (running) {
        msgActivity = "reading the resource files";
        rtsInit(argc, argv);
        mapFileDeny = Res::resGetNum("tovrun.mmapDisable");
        // The library program comes first, so that the program's modules
        // (a module file run directly included) link against its
        // functions, and the program's own functions, loaded later, win
        // over library functions of the same name.
        pLoadLibrary();
    }
    msgActivity = "loading the program";
    Load::loadProgram(argv[0]);
    switch (opt.mode) {
        case MODE_SIZES:
            return finishOutput(pSize(argv[0]));
        case MODE_LISTING:
            return finishOutput(pReass());
        default:
            break;
    }
    if (pLinkAll() != 0)
        return 1;
    // The debugger needs every function in memory before it starts, and
    // stands back when its own program does not link.
    if (opt.mode == MODE_DEBUG) {
        Load::loadDeep();
        if (fdbInit() != 0)
            return 1;
    }
    msgActivity = "running the program";
    int rc = pRun();
    if (opt.memInfo)
        memInfo();
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any file is opened: a closed 0, 1 or 2 would be the first
    // file's, which would then take in the standard output.
    if (fileKeepStdOpen(&closedAtStart) != 0)
        return -1;
    std::set_new_handler(msgOnNoMemory);
    // Past a file-size limit a write fails and is reported (also in the
    // modes that do not start the run-time, such as -l).
    signal(SIGXFSZ, SIG_IGN);
    File::setTopDir("TOVDIR", "/usr/quant");
    RunnerOptions opt;
    if (!parseOptions(argc, argv, opt))
        return -1;
    openMessageFile();
    if (opt.version)
        return printVersion();
    Glob::globInit();
    Ext::registerF(rtsFunctions);
    Ext::registerF(usrFunctions);
    if (opt.mode == MODE_LINK) {
        // The library program is loaded first, when installed, so that
        // calls into it bind; the runner loads it itself, so its functions
        // are not written.
        msgActivity = "linking the modules";
        pLoadLibraryIfPresent();
        return pLink(opt.outputFile, argc - optind, const_cast<const char**>(argv + optind));
    }
    if (optind >= argc)
        msgError(RUN_ERR_NO_PROGRAM);
    return runProgram(opt, argc - optind, argv + optind);
}

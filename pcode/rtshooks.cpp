// Stand-ins for the runtime's error stop and exit, used only by programs
// that do not link the runtime's own (weak: the runtime's definitions win).
#include "pcode/rtshooks.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/msg.h"
#include "pcode/glob.h"
#include "pcode/interp.h"

namespace {
std::string formText;
}

__attribute__((weak)) void rtsSetFormMsg(const char* text) { formText = text ? text : ""; }

__attribute__((weak)) void rtsExit() {}

__attribute__((weak)) void rts_errLog(const char*, int) {}

__attribute__((weak)) void rts_errStop(const char* module, int line) {
    rtsExit();
    std::string file = std::string(module ? module : "??") + ".4gl";
    char buf[2048];
    MsgArg where[2] = {file.c_str(), line};
    msgFormat(buf, sizeof buf, msgGet(-1314), where, 2);
    fputs(buf, stderr);
    if (status) {
        MsgArg what[1] = {formText.c_str()};
        msgFormat(buf, sizeof buf, msgGet(status), what, 1);
        fputs(buf, stderr);
    }
    fflush(stderr);
    exit(-1);
}

__attribute__((weak)) void runError(int code) {
    status = code;
    rts_errStop(currSrcFile(), currSrcLine());
}

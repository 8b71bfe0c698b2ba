// A 4GL program translated to C by hand, as a translator would emit it,
// linked with wen0 instead of the runner's main object:
//
//   MAIN
//     CALL channel.open_file("out", "", "w")
//     <a warning>                  -- status stays as it was
//     CALL channel.write("nowhere", "x")   -- status -2004, no stop
//     CALL nest(1, 10)             -- then the position and the callback
//     CASE arg_val(1)
//       WHEN "deep"   CALL nest(1, 300)   -- an error at the innermost
//       WHEN "count"  CALL nest(1, 3)     -- a wrong result count there
//       WHEN "wrap"   CALL nest(1, 300)   -- then the position
//     END CASE
//   END MAIN
//   FUNCTION nest(level, deepest)  -- at line `level` of "nest.4gl"
//     IF level < deepest THEN CALL nest(level + 1, deepest) END IF
//   END FUNCTION
#include <string>

#include "pcode/exception.h"
#include "pcode/glob.h"
#include "pcode/interp.h"
#include "pcode/runner.h"
#include "runtime/arghelp.h"
#include "runtime/builtinssys.h"
#include "runtime/channel.h"
#include "runtime/errors.h"
#include "tools/tovrun/wen0.h"

namespace {

std::string what;

void out(const std::string& text) {
    op_pushVal_char("out");
    op_pushVal_char(text.c_str());
    op_genList(1);
    channel_F_write(2);
}

std::string position() {
    return std::string(currSrcFile()) + "(" + std::to_string(currSrcLine()) + ")";
}

int nest(int nargs) {
    int32_t level = 0, deepest = 0;
    op_popArg_long(deepest);
    op_popArg_long(level);
    rts_debugFunction(nest, level, nargs, "nest.4gl", level);
    if (level < deepest) {
        op_pushVal_long(level + 1);
        op_pushVal_long(deepest);
        nest(2);
    } else if (what == "deep") {
        runError(-2004);
    } else if (what == "count") {
        error1320();
    }
    op_functionEnd();
    return 0;
}

void callNest(int deepest) {
    op_pushVal_long(1);
    op_pushVal_long(deepest);
    nest(2);
}

}  // namespace

extern "C" int P_main(int nargs) {
    rts_debugFunction(P_main, 0, nargs, "translated.4gl", 1);
    op_pushVal_char("out");
    op_pushVal_char("");
    op_pushVal_char("w");
    channel_F_open_file(3);

    status = 7;
    exeptionRaise(EXC_WARNING, -9);
    out("after a warning: " + std::to_string(status));
    op_pushVal_char("nowhere");
    op_pushVal_char("x");
    op_genList(1);
    channel_F_write(2);
    out("after an error: " + std::to_string(status));

    callNest(10);
    out("back from nest(10) at " + position());
    out(std::string("report callback: ") +
        (rtsProgram.reportFunction() == nest ? "nest" : "other"));

    op_pushVal_long(1);
    arg_val(1);
    char* arg = nullptr;
    op_popArg_CharP(arg);
    what = arg;
    if (what == "deep" || what == "wrap")
        callNest(300);
    else if (what == "count")
        callNest(3);
    out("back in main at " + position());
    op_functionEnd();
    out("left main at " + position());
    return 0;
}

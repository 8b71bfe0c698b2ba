#include "tools/tovrun/wen0.h"

#include "foundation/file.h"
#include "pcode/exception.h"
#include "pcode/glob.h"
#include "pcode/interp.h"
#include "pcode/runner.h"
#include "runtime/errors.h"
#include "runtime/init.h"
#include "tools/tovrun/rtsinit.h"

namespace {

struct WenFrame {
    int word;
    const char* file;
    int line;
};

WenFrame frames[WEN_FRAMES];
int current = 0;

// The source position of a translated program: its current frame's.
const char* wenSrcFile() {
    const char* file = frames[current].file;
    return file ? file : "??";
}

int wenSrcLine() { return frames[current].line; }

// The report callback: the translated function entered last.
ProgramFunction lastEntered = nullptr;
ProgramFunction wenReportFunction() { return lastEntered; }

// No WHENEVER rows here: the code is in status for the program to test.
void wenRaise(int cls, int code) {
    if (cls != EXC_WARNING)
        status = code;
}

}  // namespace

void rts_debugFunction(int (*function)(int), int word, int, const char* file, int line) {
    current = (current + 1) % WEN_FRAMES;
    frames[current] = WenFrame{word, file, line};
    lastEntered = function;
}

void op_functionEnd(void) { current = (current + WEN_FRAMES - 1) % WEN_FRAMES; }

void error1320(void) {
    status = PC_ERR_RESULTS;
    rts_errStop(wenSrcFile(), wenSrcLine());
}

int main(int argc, char** argv) {
    // Before any file is opened: a closed 0, 1 or 2 would be the first
    // file's, which would then take in the standard output.
    if (fileKeepStdOpen() != 0)
        return -1;
    rtsInit(argc, argv);
    // The positions, the report callback and the raise are the translated
    // program's, not the p-code machine's that the start-up installs.
    rtsProgram = {wenSrcFile, wenSrcLine, wenReportFunction, wenRaise};
    P_main(0);
    rtsExit();
    return 0;
}

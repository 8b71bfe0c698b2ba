/*
 * Builds the text for the current status and stops the program on a runtime error. getMessage
 * takes the back-end's text when it has one, otherwise the runtime message with the detail set by
 * rtsSetFormMsg. runError and internalErrorProc set status before they stop through rts_errStop.
 */
#include "runtime/errors.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "foundation/file.h"
#include "foundation/msg.h"
#include "runtime/dbenv.h"
#include "runtime/errlog.h"
#include "runtime/init.h"
#include "runtime/run.h"
#include "runtime/status.h"

// The detail of the next message formatted; it stays until it is set again.
static std::string formMsgText;

void rtsSetFormMsg(const char* text) { formMsgText = text ? text : ""; }

const char* rtsFormMsg() { return formMsgText.c_str(); }

const char* rtsSourceName(const char* module) {
    if (!module)
        module = "??";
    const char* name = File::alterExt(module, ".4gl");
    return name ? name : module;  // too long for a file name: as it stands
}

const char* getMessage() {
    static char text[2048];
    int32_t code = status;
    // The back-end's text is checked before code 0, so it wins whenever it has one.
    if (const char* db = dbSqlMessage(code)) {
        std::snprintf(text, sizeof text, "%s", db);
        return text;
    }
    if (code == 0)
        return "";
    // For -1341 the text is "FORMS statement error number -1341." and a newline, then message
    // -1341 filled with the detail; n is where the message starts.
    int n = std::snprintf(text, sizeof text, "FORMS statement error number %ld.\n",
                          static_cast<long>(code));
    MsgArg detail(formMsgText.c_str());
    msgFormat(text + n, sizeof text - n, msgGet(code), &detail, 1);
    return text;
}

void (*rtsErrStopTrap)(const char* module, int line) = nullptr;

void rts_errStop(const char* module, int line) {
    if (rtsErrStopTrap)
        rtsErrStopTrap(module, line);
    char head[1024];
    MsgArg args[] = {rtsSourceName(module), line};
    msgFormat(head, sizeof head, msgGet(RTS_MSG_ERROR_AT), args, 2);
    std::string text = std::string(head) + getMessage();
    // A user at the graphical front end reads why the program stopped
    // there: its standard error may be nobody's terminal.
    static bool shown = false;
    // Shown once: an error raised while it is shown stops without showing it again.
    if (rtsScreenOps.showStop && !shown) {
        shown = true;  // an error while it is shown stops without it
        rtsScreenOps.showStop(text.c_str());
    }
    // The run-time is shut down before logging, and stdout is flushed so its pending output
    // precedes the error on stderr.
    rtsExit();
    rts_errLog(module, line);
    std::fflush(stdout);
    charsetPuts(stderr, text.c_str());
    std::fflush(stderr);
    myExit(-1);
}

void runError(int code) {
    // Set first, so that the message and the log entry report this code.
    status = code;
    rts_errStop(rtsSrcFile(), rtsSrcLine());
}

void internalErrorProc(const char* file, int line) {
    char detail[300];
    // The detail reads like "stack.cpp(42)", the C++ source position; the stop position is the
    // program's.
    std::snprintf(detail, sizeof detail, "%s(%d)", file ? file : "??", line);
    rtsSetFormMsg(detail);
    status = RTS_ERR_INTERNAL;
    rts_errStop(rtsSrcFile(), rtsSrcLine());
}

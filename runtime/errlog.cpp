/*
 * Keeps a single log file open for the run: startLog opens it, errorLog writes a program's text
 * and rts_errLog the entry for a runtime error. Every entry starts with the stamp line from
 * writeStamp and ends with a flush, so a later crash loses nothing already logged.
 */
#include "runtime/errlog.h"

#include <cstdio>
#include <string>

#include "foundation/msg.h"
#include "foundation/res.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/errors.h"
#include "runtime/status.h"
#include "values/date.h"

// Null until startLog succeeds; while null errorLog raises -1340 and rts_errLog writes nothing.
static FILE* logFile = nullptr;

int startLog(const char* path) {
    if (logFile) {
        std::fclose(logFile);
        logFile = nullptr;
    }
    // Mode "a+" keeps the entries of earlier runs and appends after them.
    logFile = std::fopen(path, "a+");
    if (!logFile) {
        rtsSetFormMsg(path);
        return LOG_ERR_OPEN;
    }
    return 0;
}

// Message -1311 with today in the current DATE format and the time.
static void writeStamp() {
    char date[64];
    int n = dateToChar(dateSysDate(), date, sizeof date - 1);
    // A count of zero or less leaves the date empty rather than ending it past the text written.
    date[n > 0 ? n : 0] = '\0';
    MsgArg args[] = {date, dateSysTime()};
    char line[512];
    msgFormat(line, sizeof line, msgGet(LOG_MSG_STAMP), args, 2);
    std::fputs(line, logFile);
}

// True only when no write since the last clearerr failed and the flush succeeds, so a failed fputs
// is seen here too.
static bool finish() { return !std::ferror(logFile) && std::fflush(logFile) == 0; }

void errorLog(const char* text) {
    if (!logFile) {
        exeptionRaise(EXC_ERROR, LOG_ERR_NOT_OPEN);
        return;
    }
    writeStamp();
    std::fputs(text ? text : "", logFile);
    std::fputc('\n', logFile);
    if (!finish())
        exeptionRaise(EXC_ERROR, LOG_ERR_WRITE);
}

void rts_errLog(const char* module, int line) {
    if (!logFile)
        return;
    int32_t code = status;
    // For example, status -1376 lies in -1378..-1374 and is skipped unless the resource gives a
    // nonzero number.
    if (code >= LOG_SQL_WARNING_FIRST && code <= LOG_SQL_WARNING_LAST &&
        Res::resGetNum("tovrun.warning.logfile") == 0)
        return;
    writeStamp();
    MsgArg args[] = {rtsSourceName(module), line};
    char head[1024];
    msgFormat(head, sizeof head, msgGet(LOG_MSG_POSITION), args, 2);
    std::fputs(head, logFile);
    std::fputs(getMessage(), logFile);
    // The result is ignored: a failed log write while an error is reported raises nothing more.
    finish();
}

// --- builtins ------------------------------------------------------------------

int startlog(int nargs) {
    builtinArgs(nargs, 1, "r_sys", 106);
    char* text = nullptr;
    op_popArg_CharP(text);
    std::string path = text ? text : "";
    // On failure the path is already the message detail, so the raised -1341 names the file.
    int rc = startLog(path.c_str());
    if (rc)
        exeptionRaise(EXC_ERROR, rc);
    return 0;
}

int errorlog(int nargs) {
    builtinArgs(nargs, 1, "r_sys", 110);
    char* text = nullptr;
    op_popArg_CharP(text);
    std::string line = text ? text : "";
    errorLog(line.c_str());
    return 0;
}

#include "report/report.h"

#include <fcntl.h>
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "foundation/iopipe.h"
#include "foundation/msg.h"
#include "foundation/res.h"
#include "frontend/ui.h"
#include "pcode/exception.h"
#include "pcode/interp.h"
#include "pcode/runner.h"
#include "report/repgroup.h"
#include "report/repsort.h"
#include "report/repstack.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/dbenv.h"
#include "runtime/errors.h"
#include "runtime/init.h"
#include "runtime/status.h"
#include "screen/window.h"
#include "values/dfield.h"

Report* Report::first = nullptr;
Report* uReport = nullptr;
Report* cReport = nullptr;

namespace {

int nReports = 0;

// Buffer of a file or pipe destination: lines are flushed at every page
// end and at the close, not one by one.
constexpr size_t OUTPUT_BUFFER = 1 << 16;

// A shell that could not find or run the command.
bool commandMissing(int exitStatus) { return exitStatus == 126 || exitStatus == 127; }

// The clipped text of a value.
std::string valueText(const Field* value) {
    if (!value || value->isNull())
        return "";
    const char* t = value->tmpChar(0);
    return t ? t : "";
}

void raiseFatal(int code) { exeptionRaise(EXC_FATAL, code); }

// Option 8: "\f" form feed, "\n" newline (a backslash with another letter
// gives none), "^" and a letter its control character, else the first
// character.
char topOfPageChar(const std::string& text) {
    if (text.empty())
        return 0;
    if (text[0] == '\\') {
        if (text.size() > 1 && text[1] == 'f')
            return '\f';
        if (text.size() > 1 && text[1] == 'n')
            return '\n';
        return 0;
    }
    if (text[0] == '^' && text.size() > 1)
        return static_cast<char>(text[1] & 0x1f);
    return text[0];
}

}  // namespace

// --- the object ------------------------------------------------------------

Report::Report(int (*run)(int nargs))
    : number(nReports++),
      next(first),
      aggregateZero(Res::resGetNum("Report.aggregateZero")),
      configDest(Ui::gui != 0 ? DEST_VIEWER : DEST_SCREEN),
      callback(run) {
    first = this;
}

Report::~Report() {
    if (started())
        closeDestination(true);
    // Reports go at exit, which may come from inside FINISH's reading of
    // the sorted rows (a fatal stop): the table goes all the same.
    sortReading = false;
    repSortDrop(*this);
    delete groups;
    for (DField* d : rows)
        delete d;
    for (Aggregate* a : aggregates)
        delete a;
    if (configText)
        deleteChar(configText);
    if (uReport == this)
        uReport = nullptr;
    if (cReport == this)
        cReport = nullptr;
    if (first == this)
        first = nullptr;
    delete next;
}

const char* Report::className() { return "Report"; }

Report* Report::castReport() { return this; }

void Report::event(int n, bool headerFirst) {
    if (!callback)
        msgInternalError("r_report", __LINE__);
    if (headerFirst && (flags & RF_HEADER_PENDING))
        doHeader(0);
    op_pushVal_long(n);
    Report* outer = cReport;
    cReport = this;
    callback(1);
    cReport = outer;
}

void Report::configure(int option, const Field* value) {
    auto number = [&] { return static_cast<int>(value->the_long()); };
    auto setText = [&] {
        std::string t = valueText(value);
        if (configText)
            deleteChar(configText);
        configText = newChar(static_cast<int>(t.size()) + 1);
        std::memcpy(configText, t.c_str(), t.size() + 1);
    };
    switch (option) {
        case 0:
            configDest = DEST_FILE;
            setText();
            break;
        case 1:
            configDest = DEST_PIPE;
            setText();
            break;
        case 2:
            configDest = DEST_PRINTER;
            break;
        case 3:
            leftMargin = number();
            break;
        case 4:
            rightMargin = number();
            break;
        case 5:
            topMargin = number();
            break;
        case 6:
            bottomMargin = number();
            break;
        case 7:
            pageLength = number();
            break;
        case 8:
            topOfPage = topOfPageChar(valueText(value));
            break;
        case 9:
            if (number() != 0)
                flags |= RF_SORTED;
            break;
        case 10:
            if (number() >= 0)
                trailerSize = number();
            break;
        case 11:
            if (number() >= 0)
                headerSize = number();
            break;
        case 12:
            firstHeader = number();
            break;
        case 13:
            makeAggregates(number());
            break;
        default:
            msgInternalError("r_report", __LINE__);
    }
}

// --- the statements --------------------------------------------------------

int Report::userStart(int destination, const char* text) {
    // A report started again: the previous run's destination is closed
    // first, so that no file or pipe is left open.
    if (started()) {
        flags &= ~RF_STARTED;
        repSortDrop(*this);
        closeDestination(false);
    }
    resetPage();
    flags |= RF_FIRST_ROW;
    for (Aggregate* a : aggregates)
        a->init();
    if (flags & RF_SORTED) {
        if (int rc = repSortOpen(*this)) {
            raiseFatal(rc);
            return rc;
        }
    }
    event(EV_SETUP_START, false);
    std::string target = text ? text : "";
    if (destination == DEST_CONFIGURED) {
        destination = configDest;
        target = configText ? configText : "";
    }
    if (int rc = openDestination(destination, target.c_str()))
        return rc;
    flags |= RF_STARTED;
    flags &= ~RF_HAS_ROWS;
    return 0;
}

int Report::userOutput() {
    if (!started()) {
        raiseFatal(REP_ERR_NOT_STARTED);
        return REP_ERR_NOT_STARTED;
    }
    flags |= RF_HAS_ROWS;
    if (flags & RF_SORTED) {
        // Each row cell has its variable's type: the copies cannot fail.
        for (size_t i = 0; i < params.size(); i++)
            static_cast<void>(repAssign(&params[i], rows[i]));
        if (int rc = repSortPut(*this)) {
            raiseFatal(REP_ERR_SORT_PUT);
            return rc;
        }
    } else {
        everyRow();
    }
    event(EV_ROW_END, false);
    rtsAccu = ROP_OUTPUT;
    return 0;
}

int Report::userFinish() {
    if (!started()) {
        raiseFatal(REP_ERR_NOT_STARTED);
        return REP_ERR_NOT_STARTED;
    }
    if (!(flags & RF_HAS_ROWS)) {
        // No output at all, but the destination is closed: a pipe's command
        // sees the end of its input, a front end the end of the report.
        repSortDrop(*this);
        flags &= ~RF_STARTED;
        closeDestination(false);
        rtsAccu = ROP_FINISH;
        return 0;
    }
    lastRow();
    rtsAccu = ROP_FINISH;
    flags &= ~RF_STARTED;
    return 0;
}

// --- destinations ----------------------------------------------------------

int Report::openDestination(int destination, const char* text) {
    dest = destination;
    out = nullptr;
    outUtf8Terminal = false;
    writeFailed = false;
    auto startPipe = [&](const char* command) {
        Ui::setTerm();
        // What the program wrote so far comes before the command's output.
        std::fflush(stdout);
        pipe = new IOPipe;
        pipe->setCommandLine(command);
        pipe->setOptionStartInShell(1);
        pipe->setOptionStdInPipe(1);
        pipe->setOptionStdOutPipe(0);
        if (pipe->startChildProcess() != 0) {
            delete pipe;
            pipe = nullptr;
            rtsSetFormMsg(command);
            raiseFatal(REP_ERR_PIPE);
            return REP_ERR_PIPE;
        }
        out = pipe->toChild;
        std::setvbuf(out, nullptr, _IOFBF, OUTPUT_BUFFER);
        return 0;
    };
    switch (destination) {
        case DEST_SCREEN:
            out = stdout;
            outUtf8Terminal = charsetToUtf8Terminal(out);
            return 0;
        case DEST_FILE: {
            FILE* f = std::fopen(text, "w");
            if (!f) {
                rtsSetFormMsg(text);
                raiseFatal(REP_ERR_FILE);
                return REP_ERR_FILE;
            }
            // Programs started by RUN or by a pipe do not inherit the file.
            fcntl(fileno(f), F_SETFD, FD_CLOEXEC);
            std::setvbuf(f, nullptr, _IOFBF, OUTPUT_BUFFER);
            out = f;
            outUtf8Terminal = charsetToUtf8Terminal(out);
            return 0;
        }
        case DEST_PIPE:
            return startPipe(text);
        case DEST_PRINTER: {
            const char* command = dbGetenv("DBPRINT");
            if (!command || !*command)
                command = "lp";
            if (Ui::gui != 0 && std::strcmp(command, "TOVSERVER") == 0) {
                dest = DEST_FRONTEND;
                return openFrontEnd();
            }
            return startPipe(command);
        }
        case DEST_VIEWER:
            viewerClear();
            return 0;
        case DEST_FRONTEND:
            return openFrontEnd();
        default:
            msgInternalError("r_report", __LINE__);
    }
}

int Report::closeDestination(bool quiet) {
    int rc = 0;
    bool failed = writeFailed;
    switch (dest) {
        case DEST_SCREEN:
            if (out && !failed && std::fflush(out) != 0)
                rc = REP_ERR_WRITE;
            break;
        case DEST_FILE:
            // Closed even after a write error; the close's error is the
            // last word on a full disk.
            if (out && std::fclose(out) != 0 && !failed)
                rc = REP_ERR_WRITE;
            break;
        case DEST_PIPE:
        case DEST_PRINTER:
            if (pipe) {
                // The command sees the end of its input, then it is waited for.
                bool bad = pipe->toChild && std::fclose(pipe->toChild) != 0;
                pipe->toChild = nullptr;
                int exitStatus = pipe->waitChildProcess();
                if (!failed && commandMissing(exitStatus)) {
                    rtsSetFormMsg(pipe->getCommandLine());
                    rc = REP_ERR_PIPE;
                } else if (!failed && bad) {
                    rc = REP_ERR_WRITE;
                }
                delete pipe;
                pipe = nullptr;
            }
            break;
        case DEST_VIEWER:
            if (!quiet)
                tov_report_finish_0();
            break;
        case DEST_FRONTEND:
            if (!quiet)
                giReport(GiCmd::ReportEnd, nullptr);
            break;
        default:
            break;
    }
    out = nullptr;
    if (rc && !quiet)
        raiseFatal(rc);
    return rc;
}

bool Report::put(const char* text, size_t n) {
    if (writeFailed || !out)
        return false;
    if (n == 0 || charsetWrite(out, outUtf8Terminal, text, n))
        return true;
    writeError();
    return false;
}

void Report::flushOutput() {
    if (out && !writeFailed && std::fflush(out) != 0)
        writeError();
}

void Report::writeError() {
    int code = REP_ERR_WRITE;
    writeFailed = true;
    if (pipe && pipe->toChild) {
        // The reader has gone: a command that could not run is told apart
        // from one that ended.
        std::fclose(pipe->toChild);
        pipe->toChild = nullptr;
        out = nullptr;
        if (commandMissing(pipe->waitChildProcess())) {
            rtsSetFormMsg(pipe->getCommandLine());
            code = REP_ERR_PIPE;
        }
    }
    raiseFatal(code);
}

// The front end is connected first: a report may be the first thing a
// program shows.
int Report::openFrontEnd() {
    if (Ui::gui == 0)
        return 0;
    int rc = windowConnect();
    return rc != 0 ? rc : giReport(GiCmd::ReportBegin, nullptr);
}

int Report::giReport(GiCmd cmd, const char* text) {
    if (Ui::gui == 0)
        return 0;
    int rc = giExpand(giGetCap(cmd), [&](char code) -> int {
        switch (code) {
            case 'B':
                return giPutInt(bottomMargin);
            case 'L':
                return giPutInt(leftMargin);
            case 'P':
                return giPutInt(pageLength);
            case 'R':
                return giPutInt(rightMargin);
            case 'T':
                return giPutInt(topMargin);
            case 'l':
                return giPutInt(lineNo);
            case 'p':
                return giPutInt(pageNo);
            case 'v':
                return giPutStr(text);
            default:
                return 0;  // a letter this command does not fill sends nothing
        }
    });
    if (rc == 0)
        rc = giSendCmd();
    // A page and the whole report leave as they end: the front end shows
    // them while the program goes on computing or sleeping.
    if (rc == 0 && (cmd == GiCmd::ReportPageEnd || cmd == GiCmd::ReportEnd))
        rc = Ui::flushinterface();
    return rc;
}

// --- builtins and the instruction ------------------------------------------

int rts_reportSelect(int nargs) {
    builtinArgs(nargs, 1, "r_report", __LINE__);
    Obj** variable;
    op_popArg_ObjectPP(variable);
    if (!variable)
        msgInternalError("r_report", __LINE__);
    if (!*variable) {
        Report* r = new Report(rtsProgram.reportFunction ? rtsProgram.reportFunction() : nullptr);
        *variable = r;
        uReport = r;
        for (int e : {EV_SETUP_PARAMS, EV_SETUP_ORDER, EV_SETUP_CONFIG, EV_SETUP_START})
            r->event(e, false);
    }
    Report* r = *variable ? (*variable)->castReport() : nullptr;
    if (!r)
        msgInternalError("r_report", __LINE__);
    uReport = r;
    return 0;
}

// OUTPUT TO REPORT: the values in order into the parameters' rows, RECORD
// values member by member. The count assigned.
static int takeRow(Report& r, const Field* value, int at) {
    if (value->type->type == TY_RECORD) {
        for (int i = 0; i < value->type->qual; i++) {
            Field member;
            value->doMember(i, member);
            at = takeRow(r, &member, at);
        }
        return at;
    }
    // More values than parameters: the compiled statement is wrong.
    if (at >= static_cast<int>(r.rows.size()))
        msgInternalError("r_report", __LINE__);
    if (int rc = repAssign(r.rows[static_cast<size_t>(at)], value))
        exeptionRaise(EXC_ERROR, rc);
    return at + 1;
}

// The operation code lies beneath its values; OUTPUT runs for every row,
// so the values are read where they stand.
void rts_reportSetOperation(int nargs) {
    if (nargs < 1 || !uReport)
        msgInternalError("r_report", __LINE__);
    Report* r = uReport;
    Stack* node = repNode(nargs - 1);
    int op = repInt(node->cur);
    status = 0;
    rtsAccu = op;
    int rc = 0;
    switch (op) {
        case ROP_OUTPUT: {
            int n = 0;
            for (int i = 1; i < nargs; i++)
                n = takeRow(*r, (node = node->upper)->cur, n);
            stDecr(nargs);
            if (n != static_cast<int>(r->rows.size())) {
                exeptionRaise(EXC_FATAL, REP_ERR_VALUES);
                return;
            }
            rc = r->userOutput();
            break;
        }
        case ROP_FINISH:
            stDecr(nargs);
            rc = r->userFinish();
            break;
        case ROP_START:
        case ROP_START_PRINTER:
            stDecr(nargs);
            rc = r->userStart(op == ROP_START ? DEST_CONFIGURED : DEST_PRINTER, nullptr);
            break;
        case ROP_START_FILE:
        case ROP_START_PIPE: {
            std::string text = nargs > 1 ? valueText(node->upper->cur) : "";
            stDecr(nargs);
            rc = r->userStart(op == ROP_START_FILE ? DEST_FILE : DEST_PIPE, text.c_str());
            break;
        }
        default:
            stDecr(nargs);
            break;
    }
    // The caller's activation goes on with the operation's code, not with
    // the event that START's set-up pass left behind.
    if (op >= ROP_START && op <= ROP_START_PRINTER)
        rtsAccu = op;
    builtinRaise(rc);
}

int rts_reportConfigure(int nargs) {
    builtinArgs(nargs, 1, "r_report", __LINE__);
    ArgList list;
    op_popArg_ArgList(list);
    if (!uReport)
        msgInternalError("r_report", __LINE__);
    while (*list) {
        int option = static_cast<int>((*list)->the_long());
        ++list;
        if (!*list)
            msgInternalError("r_report", __LINE__);
        uReport->configure(option, *list);
        ++list;
    }
    return 0;
}

void reportExit() {
    for (Report* r = Report::first; r; r = r->next) {
        if (r->started()) {
            r->flags &= ~Report::RF_STARTED;
            r->sortReading = false;
            repSortDrop(*r);
            r->closeDestination(true);
        }
    }
    delete Report::first;
    Report::first = nullptr;
}

void reportInit() { rtsAtExit(reportExit); }

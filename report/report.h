// The report object: a 4GL REPORT is one p-code function that the report
// writer calls again and again with an event number; the Report between
// the calls holds the parameters, the groups and aggregates, the page
// state, the line buffer and the destination. This module has the object,
// START, OUTPUT and FINISH REPORT, the configuration of the OUTPUT section
// and the destinations; groups and aggregates are in report/repgroup.h,
// page layout and PRINT in report/reppage.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/obj.h"
#include "frontend/gicmd.h"
#include "report/reppage.h"
#include "values/field.h"

class ArgList;
class Cursor;
class DField;
class IOPipe;
struct Aggregate;
struct Group;

// Where a report's lines go.
enum ReportDest : int {
    DEST_SCREEN = 0,      // the standard output
    DEST_FILE = 1,        // a file opened for writing
    DEST_PIPE = 2,        // the standard input of a command
    DEST_PRINTER = 3,     // the command of DBPRINT, or "lp"
    DEST_VIEWER = 4,      // pages handed to the library program's viewer
    DEST_FRONTEND = 5,    // report commands to the graphical front end
    DEST_CONFIGURED = 6,  // (START only) what the OUTPUT section gave
};

// Events the report function receives.
enum ReportEvent : int {
    EV_SETUP_PARAMS = 9,  // creation sends 9, 8, 6, 7 in this order
    EV_SETUP_ORDER = 8,
    EV_SETUP_CONFIG = 6,
    EV_SETUP_START = 7,  // also at every START
    EV_ROW_END = 10,
    EV_ROW_BEFORE = 11,
    EV_FIRST_HEADER = 13,
    EV_PAGE_HEADER = 14,
    EV_EVERY_ROW = 15,
    EV_PAGE_TRAILER = 16,
    EV_LAST_ROW = 17,
    EV_BEFORE_GROUP = 256,  // + the group's BEFORE number
    EV_AFTER_GROUP = 512,   // + the group's AFTER number
};

// Operation codes of the report statement instruction.
enum ReportOp : int {
    ROP_OUTPUT = 0,
    ROP_FINISH = 1,
    ROP_START = 2,
    ROP_START_FILE = 3,
    ROP_START_PIPE = 4,
    ROP_START_PRINTER = 5,
};

// Error numbers (all raised as class 32, then the statement's class 4).
constexpr int REP_ERR_VALUES = -1318;       // wrong number of OUTPUT values
constexpr int REP_ERR_FILE = -1322;         // output file not opened
constexpr int REP_ERR_PIPE = -1323;         // pipe or printer not opened
constexpr int REP_ERR_WRITE = -1324;        // write error on the destination
constexpr int REP_ERR_PRINT_FILE = -1325;   // PRINT FILE not opened (class 4)
constexpr int REP_ERR_SORT_CURSOR = -1327;  // sort cursor not declared or opened
constexpr int REP_ERR_SORT_TABLE = -1328;   // sort table not created
constexpr int REP_ERR_SORT_INDEX = -1329;   // sort index not created
constexpr int REP_ERR_SORT_PUT = -1330;     // row not stored
constexpr int REP_ERR_SORT_READ = -1331;    // sorted rows not read
constexpr int REP_ERR_NOT_STARTED = -1335;  // OUTPUT or FINISH before START

class Report : public Obj {
public:
    // Flag bits.
    enum : uint8_t {
        RF_PAGE_BEGUN = 0x01,      // the page header was printed
        RF_HEADER_PENDING = 0x02,  // a page ended; the next header is due
        RF_STARTED = 0x04,
        RF_HAS_ROWS = 0x08,
        RF_FIRST_ROW = 0x10,   // the first row (and first header) to come
        RF_SORTED = 0x20,      // rows go through the sort table
        RF_IN_TRAILER = 0x40,  // the page trailer runs
        RF_HEADER_HELD = 0x80  // the page header waits in the line buffer
    };

    int number;  // names the sort table and its cursors
    Report* next;
    static Report* first;  // newest first

    std::vector<Field> params;  // the report function's parameter variables
    std::vector<DField*> rows;  // the row last passed in or fetched, per parameter
    std::vector<Aggregate*> aggregates;
    Group* groups = nullptr;

    // The cursors of the sort table (ORDER BY): rows go in through the
    // insert cursor and come back in order through the select cursor. Made
    // when START creates the table, destroyed when it is dropped.
    Cursor* sortInsert = nullptr;
    Cursor* sortSelect = nullptr;
    bool sortReading = false;  // FINISH is reading the sorted rows

    uint8_t flags = 0;
    int headerMode = 0;  // 1 while a page header runs, 2 when it is held
    int pageNo = 0;
    int lineNo = 0;  // lines ended on the page
    int pageLength = 66;
    int trailerSize = 0;
    int headerSize = 0;
    int firstHeader = -1;  // 0 or more: the report has a FIRST PAGE HEADER
    int topMargin = 3;
    int bottomMargin = 3;
    int leftMargin = 5;
    int rightMargin = 0;
    int aggregateZero = 0;  // "Report.aggregateZero"
    char topOfPage = 0;     // written at a page end instead of the bottom margin

    int dest = DEST_SCREEN;  // in use
    int configDest;          // what the OUTPUT section gave
    char* configText = nullptr;
    FILE* out = nullptr;           // standard output, file or pipe (null for 4 and 5)
    bool outUtf8Terminal = false;  // charsetToUtf8Terminal of out, asked as it opens
    IOPipe* pipe = nullptr;
    bool writeFailed = false;  // -1324 raised once for the run

    PrintBuffer line;     // what PRINT collected for the current line(s)
    std::string scratch;  // an output line being put together
    int headerLines = 0;  // lines of a held header already counted in lineNo
    int headerEnd = 0;    // where the held header ends in the buffer
    int afterHeader = 0;  // lineNo once the page header was printed
    bool pauseDone = false;
    int viewerBase = 0;     // lines of this page already shown by the viewer
    bool viewerOn = false;  // the viewer was started in this run

    // Runs the report function for the event pushed (one argument).
    int (*callback)(int nargs);

    explicit Report(int (*callback)(int nargs));
    ~Report() override;
    const char* className() override;
    Report* castReport() override;

    int pageEnd() const { return pageLength - bottomMargin - trailerSize; }
    bool started() const { return flags & RF_STARTED; }

    // Runs the report function with event n; with headerFirst a pending
    // page header is printed first.
    void event(int n, bool headerFirst);

    // The statements: 0 or an error number (already raised as class 32).
    int userStart(int destination, const char* text);
    int userOutput();
    int userFinish();
    // One option of the OUTPUT section.
    void configure(int option, const Field* value);

    // Groups and aggregates (report/repgroup.cpp).
    void registerParameters(ArgList& list);
    Group* registerGroup(const Field* variable, int direction);
    void everyRow();
    void afterGroups(Group* from);
    void lastRow();
    void makeAggregates(int count);

    // Page layout (report/reppage.cpp).
    void headerIfNeeded();
    void doHeader(int held, bool firstPage = false);
    void doTrailer();
    int skip(int n);
    void rFlush(int newline);
    void need(int n);
    void skipToTop();
    int pause(const char* text);
    void printValue(const Field* value);
    void printRM(const Field* value, int right);
    int printFile(const char* name);
    void resetPage();
    void viewerClear();
    // Hands the viewer's page (its first `lines` lines) to the library
    // program, starting the viewer first in a run.
    void viewerShow(int lines);

    // The destination: opened by START, closed by FINISH or at exit.
    int openDestination(int destination, const char* text);
    int closeDestination(bool quiet);
    // Writes to the output file; a failure raises -1324 (or -1323 when a
    // pipe's command could not run) once. False when it failed.
    bool put(const char* text, size_t n);
    void flushOutput();
    void writeError();
    // Connects the front end and sends ReportBegin; 0 or the error.
    int openFrontEnd();
    // A front-end report command; 0 or the send error. The end of a page
    // and of the report are written at once, not left in the buffer.
    int giReport(GiCmd cmd, const char* text);
};

// The report that START, OUTPUT and FINISH address (set by the report
// function's first instruction), and the one whose function runs an event
// (PRINT and the other statements of the sections address it).
extern Report* uReport;
extern Report* cReport;

// The report statement instruction (repSetOp) with its activation's nargs.
void rts_reportSetOperation(int nargs);
// Hooks the report writer into the runtime exit (the start-up installs
// rts_reportSetOperation in the machine).
void reportInit();
// Closes every started report's destination and destroys the reports (at
// runtime exit).
void reportExit();

// Builtins.
int rts_reportSelect(int nargs);
int rts_reportConfigure(int nargs);

// The one seam between the 4GL run-time and a database: a fixed set of
// functions (the static members of SqlBack, the members of Cursor and
// Locator and a few free functions), the SQL communication area `sqlca`,
// the binding of the 4GL record SQLCA onto it and the version text. Every
// back-end defines all of them; exactly one back-end is linked into a
// runner (the null back-end of the run-time library, or a database
// back-end object linked before that library), never chosen at run time.
//
// The rule that makes the choice by link order work: the null back-end
// (sql/nodb.cpp, one object) defines a subset of the symbols a database
// back-end defines, nothing else. The linker then never needs the null
// back-end's object once a database back-end is linked before the library;
// a symbol only the null back-end defined would pull its object in, and
// every other symbol of it would be defined twice (the back-end tests,
// which link the SQLite back-end before the library, fail to link then).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "foundation/obj.h"
#include "values/field.h"

// The SQL communication area, 116 bytes.
struct Sqlca {
    int32_t sqlcode;     // 0, 100 no (more) rows, negative error
    char sqlerrm[72];    // error parameter text
    char sqlerrp[8];     // reserved text
    int32_t sqlerrd[6];  // [1] system error number (after an INSERT the
                         // serial value), [2] rows processed
    char sqlwarn[8];     // [0] 'W' when any warning is set; [1..7] 'W' or blank
};
static_assert(sizeof(Sqlca) == 116, "sqlca is 116 bytes");
static_assert(offsetof(Sqlca, sqlerrm) == 4 && offsetof(Sqlca, sqlerrp) == 76);
static_assert(offsetof(Sqlca, sqlerrd) == 84 && offsetof(Sqlca, sqlwarn) == 108);

extern Sqlca sqlca;

// The binding of the 4GL global record SQLCA: the record, then sqlcode,
// sqlerrm, sqlerrp, sqlerrd and sqlwarn, each {address, type}. Every
// member lies inside the 116 bytes of sqlca (sqlerrp and sqlwarn are
// texts of exactly 8 bytes without a terminator slot).
struct SqlcaBinding {
    void* address;
    const FieldType* type;
};
constexpr int SQLCA_CELLS = 6;
extern const SqlcaBinding rts_sqlca[SQLCA_CELLS];

// The one layout every back-end binds: a program's SQLCA must load under
// every runner (the loader holds a global to one layout). sqlerrp and
// sqlwarn are eight characters without a terminator slot: a CHAR(8) would
// write its terminator into sqlerrd[0] and, for sqlwarn, past the end.
inline constexpr FieldType sqlcaCodeType = {TY_INTEGER, 4, 0, nullptr, nullptr};
inline constexpr FieldType sqlcaErrmType = {TY_VARCHAR, 72, 0, nullptr, nullptr};
inline constexpr FieldType sqlcaChar8Type = {TY_char, 8, 0, nullptr, nullptr};
inline constexpr FieldType sqlcaErrdType = {TY_ARRAY, 24, 6, &sqlcaCodeType, nullptr};
inline constexpr Member sqlcaMembers[] = {
    {offsetof(Sqlca, sqlcode), &sqlcaCodeType, "sqlcode"},
    {offsetof(Sqlca, sqlerrm), &sqlcaErrmType, "sqlerrm"},
    {offsetof(Sqlca, sqlerrp), &sqlcaChar8Type, "sqlerrp"},
    {offsetof(Sqlca, sqlerrd), &sqlcaErrdType, "sqlerrd"},
    {offsetof(Sqlca, sqlwarn), &sqlcaChar8Type, "sqlwarn"},
};
inline constexpr FieldType sqlcaRecordType = {TY_RECORD, sizeof(Sqlca), 5, nullptr, sqlcaMembers};
// A back-end defines rts_sqlca as exactly these cells.
#define SQLCA_BINDING_CELLS                                                    \
    {                                                                          \
        {&sqlca, &sqlcaRecordType}, {&sqlca.sqlcode, &sqlcaCodeType},          \
            {sqlca.sqlerrm, &sqlcaErrmType}, {sqlca.sqlerrp, &sqlcaChar8Type}, \
            {sqlca.sqlerrd, &sqlcaErrdType}, {sqlca.sqlwarn, &sqlcaChar8Type}, \
    }

// The back-end's version text, printed by option -V.
extern const char* const dbVersion;

struct SqlVars;  // a back-end's list of host variables

class SqlBack {
public:
    static int debug;               // the SQL trace switch (TOVSQLDEBUG)
    static const char* sqlMessage;  // error parameter text, or null

    // Statements; each returns the new sqlcode.
    static int database(const char* name, SqlVars* use, int exclusive);
    static int select(const char* text, SqlVars* use, SqlVars* into);
    static int execute(const char* text, SqlVars* use);
    static int beginWork();
    static int commitWork();
    static int rollbackWork();
    // Closes the database connection; 0.
    static int sqlexit();
    // Cancels the statement in progress (async-signal-safe).
    static int interrupt();
    // OPTIONS SQL INTERRUPT changed.
    static int setInterrupt(int flag);
    static int inetLogin(const char* name, const char* value);

    // The database environment.
    static const char* getenv(const char* name);
    static int putenv(const char* assignment);

    // The full text of error n when it is the current sqlcode, else null.
    static const char* getSqlMessage(int n);
    // 0, or the warning code -1374..-1378 of the warning characters.
    static int sqlWarning();

    // SQLCA access, positions from 0.
    static int getCode();
    static const char* getErrm();
    static const char* getErrp();
    static int getErrd(int i);
    static char getWarn(int i);
    static const char* getWarn2(int a, int b);
    static const char* getWarnAll();
    static void setCode(int n);
    static void setErrm(const char* text);
    static void setErrp(const char* text);
    static void setErrd(int i, int n);
    static void setWarn(int i, char c);
    static void setWarn2(int a, int b, const char* text);
    static void setWarnAll(const char* text);
    // Stores the row count in sqlerrd[2]; returns it.
    static long SetProcessedRows(long n);

    // Describe accessors of the current cursor (columns from 0).
    static int getSqlCount();
    static int getSqlLength(int i);
    static const char* getSqlName(int i);
    static const char* getSqlType(int i);
    static Field* getSqlValue(int i);
};

struct SqlCursor;  // a back-end's cursor state

// The run-time object behind a 4GL cursor or prepared-statement variable.
class Cursor : public Obj {
public:
    SqlCursor* sc;  // back-end state
    int reserved;   // always 0
    Cursor* next;   // chain from first, newest first

    static Cursor* first;

    Cursor();
    ~Cursor() override;
    const char* className() override;
    void objDebug() override;
    Cursor* castCursor() override;

    // Each returns the new sqlcode.
    int cuDeclare(const char* name, int scroll, SqlVars* use, SqlVars* into, const char* text,
                  int hold);
    int cuDeclarePrepared(const char* name, int scroll, Cursor* stmt, int hold);
    int cuDeclareDynamic(const char* name, const char* text);
    int cuPrepareStmt(const char* name, const char* text);
    int cuExecuteStmt(SqlVars* use);
    int cuOpen(SqlVars* use, int reoptimize);
    int cuFetch(SqlVars* into, int direction, int value);
    int cuPut(SqlVars* use);
    int cuFlush();
    int cuClose();
    int cuErase();
    int cuFree();
    void cuDebug(const char* operation);
};

// FETCH directions; any other number fetches NEXT.
enum FetchDirection {
    FETCH_NEXT = 1,
    FETCH_PRIOR = 2,
    FETCH_FIRST = 3,
    FETCH_LAST = 4,
    FETCH_CURRENT = 5,
    FETCH_ABSOLUTE = 6,
    FETCH_RELATIVE = 7,
};

struct RLocator;  // a back-end's shared locator body

// The handle of a BYTE or TEXT value, stored in the value itself: one
// pointer to a body shared by every handle assigned from it. Bodies are
// counted in PoolCounted<Locator> (the class's counts of option -M).
class Locator {
public:
    RLocator* body;

    void locInit(int type);
    void locInitNull();
    int locIsNull() const;
    void locAssign(Locator* other);
    void locAutoFree();
    void locFree();
    // kind non-zero: BYTE, zero: TEXT.
    void locLocateInMemory(int kind);
    void locLocateInFile(int kind, const char* name);
    int locAssignChar(const char* text);
    // Assigns n bytes as they stand (NUL bytes too) to a memory value; no
    // bytes make it NULL.
    int locAssignBytes(const char* data, size_t n);
    // Writes the value into an UNLOAD file; 0, or -1 on a write error.
    int locWriteFile(FILE* f, int delimiter);
    int locEdit(const char* editor);
    int locReadBuffer(char* buffer, int len);
    const char* getBlobFileName();
    void locDebug();
};
static_assert(sizeof(Locator) == sizeof(void*), "a locator is one pointer");

// The shared host-variable lists (emptied and sized for n variables).
SqlVars* newUseVars(int n);
SqlVars* newIntoVars(int n);
void sqlVarsBindField(SqlVars* vars, Field* field);
int sqlVarsBindChar(SqlVars* vars, const char* text);
// The SQL type text of a run-time type (CREATE TABLE of a sort table).
const char* sqlTypeName(const FieldType* type);
// The back-end's object counts (option -M).
void sqlCursorInfo();
// Traces.
void debugCmd(const char* text, SqlVars* use, SqlVars* into);
void debugSvars(const char* label, SqlVars* vars);

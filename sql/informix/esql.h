// The client-library side of the database back-end: the descriptor and
// locator structures, the host-variable type codes and the adapter
// functions (one per statement kind) through which the back-end reaches
// the database. Every result comes back through sqlca (sql/sqlback.h):
// sqlcode, the error parameter in sqlerrm, the rows processed in
// sqlerrd[2], the serial value of an INSERT in sqlerrd[1], warnings in
// sqlwarn.
#pragma once

#include <cstdint>

#include "sql/sqlback.h"
#include "sql/sqltypes.h"

// Host-variable types: how the storage of a variable is laid out.
enum HostTypeCode {
    CCHARTYPE = 100,     // NUL-terminated text of sqllen characters
    CSHORTTYPE = 101,    // int16_t
    CINTTYPE = 102,      // int (the value of FETCH ABSOLUTE and RELATIVE)
    CLONGTYPE = 103,     // int32_t
    CFLOATTYPE = 104,    // float
    CDOUBLETYPE = 105,   // double
    CDECIMALTYPE = 107,  // decimal
    CFIXCHARTYPE = 108,  // sqllen characters, blank-padded, no terminator
    CDATETYPE = 110,     // int32_t day number
    CMONEYTYPE = 111,    // decimal
    CDTIMETYPE = 112,    // Datetime; sqllen is its qualifier
    CLOCATORTYPE = 113,  // loc_t
    CVCHARTYPE = 114,    // NUL-terminated text in sqllen bytes
    CINVTYPE = 115,      // Interval; sqllen is its qualifier
};

// One entry of a descriptor. The program sets sqltype, sqllen and sqldata
// and reads sqlname after DESCRIBE; the rest stays zero but sqlqual.
struct sqlvar_struct {
    int16_t sqltype;
    int32_t sqllen;
    char* sqldata;
    int16_t* sqlind;
    char* sqlname;
    char* sqlformat;
    int16_t sqlitype;
    int16_t sqlilen;
    char* sqlidata;
    // A DECIMAL or MONEY variable's precision and scale (its qualifier, 0
    // when not known): its value stored as text is written to that scale,
    // as the 4GL assignment of the variable writes it.
    int32_t sqlqual;
};

// A descriptor: sqld entries in use of the array sqlvar. A described one
// is one block that a single free() releases.
struct sqlda {
    int16_t sqld;
    sqlvar_struct* sqlvar;
    char desc_name[19];
    int16_t desc_occ;
    sqlda* desc_next;
    void* reserved;
};

// Where a large object lives.
constexpr int16_t LOCMEMORY = 1;
constexpr int16_t LOCFNAME = 2;
// loc_oflags: a temporary file (removed with the body); every file locator.
constexpr int32_t LOC_TEMPFILE = 8;
constexpr int32_t LOC_FILE = 0x10;

// A BYTE or TEXT locator.
struct loc_t {
    int16_t loc_loctype;  // LOCMEMORY or LOCFNAME
    union {
        struct {
            int32_t lc_bufsize;  // size of lc_buffer; -1 before the first value
            char* lc_buffer;     // the bytes (malloc'ed, owned)
            char* lc_currdata_p;
            int32_t lc_mflags;
        } lc_mem;
        struct {
            char* lc_fname;  // the file (strdup'ed, owned)
            int32_t lc_fd;
            int32_t lc_position;
        } lc_file;
    } lc_union;
    int32_t loc_indicator;  // -1 NULL, 0 a value
    int32_t loc_type;       // SQLBYTES or SQLTEXT
    int32_t loc_size;       // bytes of the value, -1 none
    int32_t loc_status;     // 0, or -1 after the value became NULL
    int32_t loc_reserved[6];
    int32_t loc_oflags;
};

// Statement types that DESCRIBE leaves in sqlcode.
enum StatementType {
    SQ_SELECT = 0,
    SQ_DATABASE = 1,
    SQ_UPDATE = 4,
    SQ_DELETE = 5,
    SQ_INSERT = 6,
    SQ_OTHER = 8,
};

// 1 for an entry that points at a loc_t: SQLBYTES and SQLTEXT entries (as
// the back-end binds BYTE and TEXT variables) and CLOCATORTYPE ones.
inline bool ixIsLocator(const sqlvar_struct& v) {
    return v.sqltype == SQLBYTES || v.sqltype == SQLTEXT || v.sqltype == CLOCATORTYPE;
}

// The adapter. A null descriptor, or one without entries, passes no
// variables.
void ixgenPrepare(const char* name, const char* text);
void ixgenDeclareForStmt(const char* cursor, const char* statement, int scroll, int hold);
// A new descriptor of the statement's columns (release with free()); the
// statement type in sqlcode. With out null only the statement type.
void ixgenDescribe(const char* statement, sqlda** out);
void ixgenExecute(const char* statement, sqlda* use, sqlda* into);
void ixgenExecuteImmediate(const char* text);
void ixgenOpen(const char* cursor, sqlda* use, int reoptimize);
// direction: FETCH_NEXT ... FETCH_RELATIVE (others NEXT).
void ixgenFetch(const char* cursor, sqlda* into, int direction, int value);
void ixgenPut(const char* cursor, sqlda* use);
void ixgenFlush(const char* cursor);
void ixgenClose(const char* cursor);
// Frees the cursor and the statement of that name.
void ixgenFree(const char* name);
void ixgenBeginWork();
void ixgenCommitWork();
void ixgenRollbackWork();
// Cancels the statement in progress (async-signal-safe).
void sqlbreak();
// Closes the connection: every cursor and statement is gone, an open
// transaction is rolled back.
void sqlexit();

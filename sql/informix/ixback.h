// The Informix back-end's own classes, shared by its modules: the
// host-variable list over a descriptor, the cursor state, the locator body,
// and the helpers of the traces and of cursor names.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/obj.h"
#include "sql/informix/esql.h"
#include "sql/sqlback.h"
#include "values/dfield.h"

// A list of host variables: a descriptor whose entries point at the
// storage of 4GL values, the bound variables beside it and, for a list
// built from a DESCRIBE, the value cells it owns.
struct SqlVars {
    // The value cells of a dynamic list and the column names.
    struct Cells {
        std::vector<std::unique_ptr<DField>> cells;
        std::vector<std::string> names;
    };

    sqlda da{};
    int capacity = 0;
    std::unique_ptr<Cells> dynamic;
    Field* vars = nullptr;  // {storage, type} of each entry's variable

    static inline uint32_t cNew = 0;     // array allocations
    static inline uint32_t cDelete = 0;  // array releases

    SqlVars() = default;
    SqlVars(const SqlVars&) = delete;
    SqlVars& operator=(const SqlVars&) = delete;
    ~SqlVars();

    int count() const { return da.sqld; }
    // The descriptor to hand over, null for an empty list.
    sqlda* use() { return da.sqld > 0 ? &da : nullptr; }

    // Empties the list; grows (never shrinks) the arrays to n entries.
    void setSize(int n);
    void bindField(Field* field);
    int bindChar(const char* text);
    // One owned value cell per described column, each bound.
    void bindDynamic(const sqlda* described);
    // Swaps the lists' entries and cells with other's; a null other
    // empties this list.
    void exchange(SqlVars* other);

    // Entry i (from 0); out of range: internal error "ix_base".
    Field* getValue(int i);
    const char* getType(int i);
    int getLength(int i);
    const char* getName(int i);

private:
    void check(int i) const;
    void release();
};

// The run-time type of a described or bound entry; error -1600 (fatal)
// for a type code it does not know.
const FieldType* sqlFieldType(const sqlvar_struct& entry);
// The SQL type name of an entry's type ("CHAR", "BYTES" ...).
const char* sqlEntryTypeName(const sqlvar_struct& entry);

// The back-end state of a cursor or prepared statement.
struct SqlCursor : public PoolCounted<SqlCursor> {
    SqlCursor* next;  // chain of all, newest first
    int reserved0 = 0;
    std::string identity;   // "source.name", or the bare name (global names)
    std::string name4gl;    // the bare 4GL name, empty until named
    std::string generated;  // "cu%d"
    int reserved1 = 0;
    int dynamic = 0;   // the INTO list is the cursor's own
    int stmtType = 0;  // DESCRIBE's statement type (SQ_INSERT ...)
    SqlVars use;
    SqlVars into;
    std::string text;  // the stored statement (after patchCmd)
    bool hasText = false;
    int reserved2 = 0;

    static SqlCursor* first;
    static int counter;

    SqlCursor();
    ~SqlCursor();
    // The name toward the database: the 4GL name with global cursor names,
    // else the generated one.
    const char* backEnd() const;
    void newId(const char* name);
    void storeCmd(const char* text);
    // The trace of an operation (the lists given for this statement, else
    // the cursor's own).
    void trace(const char* operation, SqlVars* use, SqlVars* into);
};

// The text with a final "where current of name" naming the back-end name
// of the cursor, valid until the next call; the text itself when it has
// none.
const char* patchCmd(const char* text);

// The body shared by the handles of a BYTE or TEXT value.
struct RLocator : public PoolCounted<Locator> {
    loc_t loc;
    int share;  // further handles sharing this body
};

// The one-time environment set-up of the database interface.
void initInfxEnv();
// The trace of a plain statement.
void dbDebug(const char* kind, const char* text);
// The message of sqlcode formatted with sqlerrm, for the traces.
std::string sqlcodeText();

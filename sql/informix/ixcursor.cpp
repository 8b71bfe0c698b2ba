// Cursors of the Informix back-end: the Cursor operations over the adapter,
// the cursor state with its names, WHERE CURRENT OF, and the describe
// accessors of the current cursor.
#include <strings.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/msg.h"
#include "foundation/res.h"
#include "runtime/status.h"
#include "sql/informix/ixback.h"

// The one statement name under which cuDeclare prepares each cursor's text before declaring the
// cursor over it; each DECLARE prepares it again.
static const char* const STMT_DECLARE = "myDeclareIntern491";

// first heads the list of every live SqlCursor, newest first; counter numbers the generated names
// and never goes back, so no two cursors share one.
SqlCursor* SqlCursor::first = nullptr;
int SqlCursor::counter = 0;
Cursor* Cursor::first = nullptr;

// The cursor the describe accessors read.
static SqlCursor* currCursor = nullptr;

// The resource is read on every call, so each use decides whether cursor names are global or
// qualified by source file.
static bool globalNames() { return Res::resGetNum("tovrun.cursor.global") != 0; }

SqlCursor::SqlCursor() : next(first) {
    char name[32];
    // The third cursor made gets "cu2".
    std::snprintf(name, sizeof name, "cu%d", counter++);
    generated = name;
    first = this;
}

SqlCursor::~SqlCursor() {
    // Walking pointers to the links removes the head and an inner cursor in the same way.
    for (SqlCursor** p = &first; *p; p = &(*p)->next) {
        if (*p == this) {
            *p = next;
            break;
        }
    }
    // Cleared so that the describe accessors never read a destroyed cursor.
    if (currCursor == this)
        currCursor = nullptr;
}

const char* SqlCursor::backEnd() const {
    // The program's name is used only with global names; otherwise the generated name, so the same
    // name used in two source files stays two cursors on the server.
    return globalNames() && !name4gl.empty() ? name4gl.c_str() : generated.c_str();
}

void SqlCursor::newId(const char* name) {
    // Only the first name is kept; later calls leave identity and name4gl as they are.
    if (!name4gl.empty())
        return;
    std::string bare = name ? name : "";
    if (globalNames()) {
        identity = bare;
    } else {
        // identity is the key getBackEndName matches: "c1" declared in source file "a" is keyed
        // "a.c1".
        identity = std::string(rtsSrcFile()) + "." + bare;
    }
    name4gl = bare;
}

void SqlCursor::storeCmd(const char* cmd) {
    // The comparison is with the stored, already patched text, so a text that patchCmd rewrote is
    // patched again on each call.
    if (hasText && text == cmd)
        return;
    text = patchCmd(cmd);
    hasText = true;
}

// --- WHERE CURRENT OF -------------------------------------------------------------

// The back-end name of the cursor a program names: the one whose identity
// matches, else the name itself.
static std::string getBackEndName(const std::string& name) {
    // Built the same way as newId builds identity; a name that matches no cursor is passed through
    // unchanged.
    std::string key = globalNames() ? name : std::string(rtsSrcFile()) + "." + name;
    for (SqlCursor* c = SqlCursor::first; c; c = c->next)
        if (c->identity == key)
            return c->backEnd();
    return name;
}

// "update t set a = 1 where current of C1  ": trailing blanks trimmed, name "C1" taken, "of",
// "current" and "where" matched backwards without regard to case, then "c1" replaced by its
// back-end name. The returned pointer stays valid only until the next rewrite.
const char* patchCmd(const char* text) {
    static std::string out;
    // Every statement passes here: a text without WHERE CURRENT OF is
    // given back as it is, uncopied.
    std::string_view s = text ? text : "";
    size_t end = s.size();
    while (end > 0 && s[end - 1] == ' ')
        end--;
    size_t nameStart = end;
    while (nameStart > 0 && s[nameStart - 1] != ' ')
        nameStart--;
    // Backwards before the name: "of", "current", "where", each after a
    // blank.
    size_t p = nameStart;
    static const char* const words[] = {"of", "current", "where"};
    for (const char* w : words) {
        while (p > 0 && s[p - 1] == ' ')
            p--;
        size_t n = std::strlen(w);
        // The word needs room for itself and a blank before it, so a text that starts with "where"
        // is not rewritten.
        if (p < n + 1 || strncasecmp(s.data() + p - n, w, n) != 0 || s[p - n - 1] != ' ')
            return s.data();
        p -= n;
    }
    // After trimming there is no name left to replace.
    if (nameStart == end)
        return s.data();
    std::string name(s.substr(nameStart, end - nameStart));
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // out is static: each rewrite replaces the text of the one before.
    out = std::string(s.substr(0, nameStart)) + getBackEndName(name);
    if (SqlBack::debug) {
        std::fprintf(stderr, "change cursor name -->>%s>>\n", s.data());
        std::fprintf(stderr, "change cursor name --<<%s>>\n", out.c_str());
    }
    return out.c_str();
}

// --- Cursor -------------------------------------------------------------------------

// An empty list is passed as none.
static sqlda* daOf(SqlVars* v) { return v ? v->use() : nullptr; }

Cursor::Cursor() : sc(nullptr), reserved(0), next(nullptr) {
    // The environment is set up before the cursor's state exists; each Cursor owns its SqlCursor.
    initInfxEnv();
    sc = new SqlCursor;
}

// Only this cursor's state goes: the chain from Cursor::first is its
// owner's to keep.
Cursor::~Cursor() { delete sc; }

const char* Cursor::className() { return "Cursor"; }

void Cursor::objDebug() { sc->trace("OBJECT", nullptr, nullptr); }

Cursor* Cursor::castCursor() { return this; }

void Cursor::cuDebug(const char* operation) { sc->trace(operation, nullptr, nullptr); }

int Cursor::cuDeclare(const char* name, int scroll, SqlVars* use, SqlVars* into, const char* text,
                      int hold) {
    // Prepare, describe, declare in that order; describe leaves the statement type in sqlcode,
    // which stmtType keeps, and a failed prepare skips both and is returned.
    currCursor = sc;
    sc->storeCmd(text);
    sc->newId(name);
    sc->use.exchange(use);
    sc->into.exchange(into);
    sc->dynamic = 0;
    ixgenPrepare(STMT_DECLARE, sc->text.c_str());
    if (sqlca.sqlcode >= 0) {
        ixgenDescribe(STMT_DECLARE, nullptr);
        sc->stmtType = sqlca.sqlcode;
        ixgenDeclareForStmt(sc->backEnd(), STMT_DECLARE, scroll, hold);
    }
    sc->trace("DECLARE", nullptr, nullptr);
    return sqlca.sqlcode;
}

int Cursor::cuDeclarePrepared(const char* name, int scroll, Cursor* stmt, int hold) {
    currCursor = sc;
    sc->newId(name);
    // The statement type of the prepared statement (an INSERT cursor takes
    // its values at PUT).
    ixgenDescribe(stmt->sc->backEnd(), nullptr);
    sc->stmtType = sqlca.sqlcode;
    ixgenDeclareForStmt(sc->backEnd(), stmt->sc->backEnd(), scroll, hold);
    sc->trace("DECLARE DYNAMIC", nullptr, nullptr);
    return sqlca.sqlcode;
}

int Cursor::cuDeclareDynamic(const char* name, const char* text) {
    currCursor = sc;
    sc->newId(name);
    sc->storeCmd(text);
    // Prepared under the cursor's own back-end name, which the declare then uses as its statement.
    ixgenPrepare(sc->backEnd(), sc->text.c_str());
    sc->trace("PREPARE", nullptr, nullptr);
    if (sqlca.sqlcode != 0)
        return sqlca.sqlcode;
    sqlda* described = nullptr;
    ixgenDescribe(sc->backEnd(), &described);
    sc->stmtType = sqlca.sqlcode;
    ixgenDeclareForStmt(sc->backEnd(), sc->backEnd(), 0, 0);
    int rc = sqlca.sqlcode;
    if (rc == 0) {
        // The INTO list is built from the described columns, none when describe gave nothing;
        // dynamic makes cuFetch use this list. described is freed on every path after describe.
        SqlVars* shared = newIntoVars(described ? described->sqld : 0);
        shared->bindDynamic(described);
        sc->into.exchange(shared);
        sc->use.exchange(nullptr);
        sc->dynamic = 1;
    }
    std::free(described);
    return rc;
}

int Cursor::cuPrepareStmt(const char* name, const char* text) {
    sc->newId(name);
    sc->storeCmd(text);
    ixgenPrepare(sc->backEnd(), sc->text.c_str());
    sc->trace("PREPARE", nullptr, nullptr);
    return sqlca.sqlcode;
}

int Cursor::cuExecuteStmt(SqlVars* use) {
    // An explicit list replaces the stored USE list for this call only.
    ixgenExecute(sc->backEnd(), use ? daOf(use) : sc->use.use(), sc->into.use());
    sc->trace("EXECUTE", use, nullptr);
    return sqlca.sqlcode;
}

int Cursor::cuOpen(SqlVars* use, int reoptimize) {
    currCursor = sc;
    // A cursor that newId never named fails with -1 without reaching the server.
    if (sc->name4gl.empty()) {
        sqlca.sqlcode = -1;
        return -1;
    }
    // An INSERT cursor opens without values: they come with each PUT.
    sqlda* u = sc->stmtType == SQ_INSERT ? nullptr : (use ? daOf(use) : sc->use.use());
    ixgenOpen(sc->backEnd(), u, reoptimize);
    sc->trace("OPEN", use, nullptr);
    return sqlca.sqlcode;
}

int Cursor::cuFetch(SqlVars* into, int direction, int value) {
    currCursor = sc;
    // A dynamic cursor always fetches into its own list; otherwise into the caller's list, or its
    // own when none is given.
    SqlVars* target = sc->dynamic || !into ? &sc->into : into;
    ixgenFetch(sc->backEnd(), daOf(target), direction, value);
    sc->trace("FETCH", nullptr, sc->dynamic ? nullptr : into);
    return sqlca.sqlcode;
}

int Cursor::cuPut(SqlVars* use) {
    ixgenPut(sc->backEnd(), use ? daOf(use) : sc->use.use());
    sc->trace("PUT", use, nullptr);
    return sqlca.sqlcode;
}

int Cursor::cuFlush() {
    currCursor = sc;
    ixgenFlush(sc->backEnd());
    sc->trace("FLUSH", nullptr, nullptr);
    return sqlca.sqlcode;
}

int Cursor::cuClose() {
    // CLOSE, FREE and ERASE clear the current cursor, so the describe accessors then return 0 or
    // null.
    currCursor = nullptr;
    ixgenClose(sc->backEnd());
    sc->trace("CLOSE", nullptr, nullptr);
    return sqlca.sqlcode;
}

int Cursor::cuFree() {
    currCursor = nullptr;
    ixgenFree(sc->backEnd());
    sc->trace("FREE", nullptr, nullptr);
    return sqlca.sqlcode;
}

int Cursor::cuErase() {
    currCursor = nullptr;
    // Nothing reaches the server; only sqlcode is reset.
    sqlca.sqlcode = 0;
    return 0;
}

// --- traces ---------------------------------------------------------------------------

void SqlCursor::trace(const char* operation, SqlVars* tmpUse, SqlVars* tmpInto) {
    if (!SqlBack::debug)
        return;
    std::fprintf(stderr, "%s status:%3ld NAME:%s\n", operation, static_cast<long>(sqlca.sqlcode),
                 name4gl.c_str());
    if (sqlca.sqlcode < 0)
        std::fprintf(stderr, "  MSG:%s", sqlcodeText().c_str());
    std::fprintf(stderr, "  COMMAND:%s\n", hasText ? text.c_str() : "");
    // A temporary list is printed in place of the stored list of the same kind.
    if (tmpUse)
        debugSvars("USE(TMP)", tmpUse);
    if (tmpInto)
        debugSvars("INTO(TMP)", tmpInto);
    if (!tmpUse && use.count() > 0)
        debugSvars("USE", &use);
    if (!tmpInto && into.count() > 0)
        debugSvars("INTO", &into);
}

// --- describe accessors -----------------------------------------------------------------

int SqlBack::getSqlCount() { return currCursor ? currCursor->into.count() : 0; }

// Each accessor reads the INTO list of the cursor last declared, opened, fetched or flushed.
int SqlBack::getSqlLength(int i) { return currCursor ? currCursor->into.getLength(i) : 0; }

const char* SqlBack::getSqlName(int i) {
    return currCursor ? currCursor->into.getName(i) : nullptr;
}

const char* SqlBack::getSqlType(int i) {
    return currCursor ? currCursor->into.getType(i) : nullptr;
}

Field* SqlBack::getSqlValue(int i) { return currCursor ? currCursor->into.getValue(i) : nullptr; }

#include "sql/sqlload.h"

#include <strings.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/errors.h"
#include "runtime/progenv.h"
#include "runtime/status.h"
#include "sql/sqlback.h"
#include "sql/sqlerrors.h"
#include "sql/sqlloadvalue.h"
#include "sql/sqlstmt.h"
#include "sql/sqlunloadtarget.h"
#include "values/decimal.h"
#include "values/dfield.h"
#include "values/mydec.h"

// --- the line reader ---------------------------------------------------------------

LoadReader::LoadReader(FILE* f, char d, long limit)
    : in(f),
      delimiter(d),
      max(static_cast<size_t>(limit > 0 ? limit : LOAD_LINE_MAX)),
      chunk(1 << 16) {}

bool LoadReader::fill() {
    if (eof)
        return false;
    end = std::fread(chunk.data(), 1, chunk.size(), in);
    pos = 0;
    if (end == 0) {
        eof = true;
        return false;
    }
    return true;
}

int LoadReader::next() {
    buf.clear();
    len = 0;
    first = lines + 1;
    bool any = false;
    for (;;) {
        if (pos == end && !fill()) {
            if (std::ferror(in))
                return SQL_ERR_LOAD_OPEN;
            if (!any)
                return 0;
            break;  // the last line of the file has no newline
        }
        any = true;
        const char* p = chunk.data() + pos;
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - pos));
        size_t n = nl ? static_cast<size_t>(nl - p) : end - pos;
        if (len + n > max) {
            eof = true;
            return SQL_ERR_LOAD_LONG;
        }
        buf.insert(buf.end(), p, p + n);
        len += n;
        pos += n;
        if (!nl)
            continue;
        pos++;
        lines++;
        // A newline after an odd number of backslashes belongs to the value.
        size_t backslashes = 0;
        while (backslashes < len && buf[len - 1 - backslashes] == '\\')
            backslashes++;
        if (backslashes % 2 == 0)
            break;
        buf.push_back('\n');
        len++;
    }
    buf.push_back('\0');
    return 1;
}

const std::vector<char*>& LoadReader::split() {
    fields.clear();
    fieldSizes.clear();
    char* line = buf.data();
    char* w = line;
    char* start = line;
    bool afterDelimiter = false;
    for (size_t i = 0; i < len; i++) {
        char c = line[i];
        afterDelimiter = false;
        if (c == '\\' && i + 1 < len) {
            *w++ = line[++i];
        } else if (c == delimiter) {
            fieldSizes.push_back(static_cast<size_t>(w - start));
            *w++ = '\0';
            fields.push_back(start);
            start = w;
            afterDelimiter = true;
        } else {
            *w++ = c;
        }
    }
    *w = '\0';
    if (!afterDelimiter) {
        fieldSizes.push_back(static_cast<size_t>(w - start));
        fields.push_back(start);
    }
    return fields;
}

// --- shared -----------------------------------------------------------------------

// The delimiter: the first character of the given text, else the default.
static char delimiterOf(const char* text) { return text && *text ? *text : defaultDelimiter; }

// 0, or SQL_ERR_DELIMITER (SQLCA and the error's parameter set) for a
// delimiter that LOAD cannot tell from the escapes and line ends of the
// format, so that a file written with it would not load back.
static int refusedDelimiter(char delimiter) {
    const char* name = delimiter == '\\' ? "\\" : delimiter == '\n' ? "newline" : nullptr;
    if (!name)
        return 0;
    SqlBack::setCode(SQL_ERR_DELIMITER);
    SqlBack::setErrm(name);
    rtsSetFormMsg(name);
    return SQL_ERR_DELIMITER;
}

// A cursor object of the statement's own, never chained: it lives for one
// LOAD or UNLOAD. Its release leaves sqlca to the statement's result.
struct OwnCursor {
    Cursor* c = new Cursor;
    bool open = false;
    ~OwnCursor() {
        Sqlca kept = sqlca;
        if (open)
            c->cuClose();
        c->cuFree();
        delete c;
        sqlca = kept;
    }
};

bool unloadNumberText(const Field* value, std::string& out) {
    decimal d;
    if (value->sto_decimal(&d) != 0 || decIsNull(&d))
        return false;
    MyDec m;
    m.decCvt(&d, 0);
    // Wide enough for every digit in fixed notation: the general format
    // then writes the value exactly.
    int width = m.count + (m.exponent < 0 ? -m.exponent : m.exponent) + 4;
    char small[128];
    std::vector<char> big;
    char* buf = small;
    if (width + 3 > static_cast<int>(sizeof small)) {
        big.resize(static_cast<size_t>(width) + 3);
        buf = big.data();
    }
    int length = 0;
    const char* text = m.formatG(buf, width, &length);
    if (!text)
        return false;
    out.assign(text, static_cast<size_t>(length));
    return true;
}

// --- LOAD -------------------------------------------------------------------------

namespace {

// The target columns of a LOAD, learnt from a dynamic cursor over them.
struct Loader {
    std::vector<std::unique_ptr<DField>> cells;

    int prepare(const char* statement);
    int load(FILE* file, char delimiter, const char* statement);
};

// The words of a LOAD statement: names of letters, digits and "_", quoted
// texts (with backslash escapes) and single other characters.
struct Words {
    const char* p;
    explicit Words(const char* text) : p(text) {}
    void blanks() {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            p++;
    }
    std::string next() {
        blanks();
        const char* s = p;
        if (!*p)
            return std::string();
        if (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') {
            while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_')
                p++;
        } else if (*p == '"' || *p == '\'') {
            char q = *p++;
            while (*p && *p != q) {
                if (*p == '\\' && p[1])
                    p++;
                p++;
            }
            if (*p)
                p++;
        } else {
            p++;
        }
        return std::string(s, static_cast<size_t>(p - s));
    }
};

bool sameWord(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

constexpr size_t TABLE_NAME_MAX = 100;

int Loader::prepare(const char* statement) {
    Words w(statement);
    if (!sameWord(w.next(), "insert") || !sameWord(w.next(), "into"))
        return SQL_ERR_UNDECLARED;
    std::string table = w.next();
    const char* after = w.p;
    if (w.next() == ".")
        table += "." + w.next();
    else
        w.p = after;
    if (table.empty() || table.size() > TABLE_NAME_MAX)
        return SQL_ERR_UNDECLARED;
    std::string columns = "*";
    w.blanks();
    if (*w.p == '(') {
        const char* close = std::strchr(w.p, ')');
        if (!close)
            return SQL_ERR_UNDECLARED;
        columns.assign(w.p + 1, static_cast<size_t>(close - w.p - 1));
    }
    std::string select = "select " + columns + " from " + table;
    OwnCursor cursor;
    int rc = cursor.c->cuDeclareDynamic("cu_load", select.c_str());
    if (rc != 0)
        return rc;
    int count = SqlBack::getSqlCount();
    for (int i = 0; i < count; i++) {
        const Field* v = SqlBack::getSqlValue(i);
        auto cell = std::make_unique<DField>();
        cell->clone(v);
        Type t = cell->type->type;
        if (t == TY_BYTE || t == TY_TEXT)
            cell->d_Locator()->locLocateInMemory(t == TY_BYTE);
        cells.push_back(std::move(cell));
    }
    return 0;
}

// The load's own transaction: the database's plain statements, which,
// unlike COMMIT WORK, leave the program's cursors open.
const char* const OWN_BEGIN = "begin transaction";
const char* const OWN_COMMIT = "commit transaction";
const char* const OWN_ROLLBACK = "rollback transaction";

// Commits the rows of a load that ran in a transaction of its own,
// keeping the load's result and row count in sqlca.
int finishOwnTransaction(int rc, long rows) {
    std::string errm = SqlBack::getErrm();
    int code = SqlBack::getCode();
    int system = SqlBack::getErrd(1);
    int commit = SqlBack::execute(OWN_COMMIT, nullptr);
    if (commit != 0) {
        // Nothing of the load is kept. A load that failed names the cause
        // (after a full disk the database has ended the transaction
        // itself, and the commit finds none); else the commit's error is
        // the result.
        std::string commitErrm = SqlBack::getErrm();
        int commitSystem = SqlBack::getErrd(1);
        SqlBack::execute(OWN_ROLLBACK, nullptr);
        if (rc == 0) {
            rc = code = commit;
            errm = commitErrm;
            system = commitSystem;
        }
        rows = 0;
    }
    SqlBack::setCode(code);
    SqlBack::setErrm(errm.c_str());
    SqlBack::setErrd(1, system);
    SqlBack::SetProcessedRows(rows);
    return rc;
}

int Loader::load(FILE* file, char delimiter, const char* statement) {
    int columns = static_cast<int>(cells.size());
    std::string text = statement;
    text += " values(";
    for (int i = 0; i < columns; i++)
        text += i ? ",?" : "?";
    text += ")";
    OwnCursor insert;
    int rc = insert.c->cuPrepareStmt("cu_load_insert", text.c_str());
    if (rc != 0)
        return rc;
    SqlVars* use = newUseVars(columns);
    for (auto& cell : cells)
        sqlVarsBindField(use, cell.get());

    // Without a transaction of the program's, the rows go in one of the
    // load's own (one commit, not one per row), which leaves the program's
    // cursors open; the rows before a failing line are committed all the
    // same.
    bool own = SqlBack::execute(OWN_BEGIN, nullptr) == 0;
    if (!own) {
        SqlBack::setCode(0);
        SqlBack::setErrm("");
    }
    LoadReader reader(file, delimiter);
    long rows = 0;
    rc = 0;
    for (;;) {
        int got = reader.next();
        if (got == 0)
            break;
        if (got < 0) {
            rc = got;
            SqlBack::setCode(rc);
            break;
        }
        const std::vector<char*>& fields = reader.split();
        if (reader.length() == 0 || static_cast<int>(fields.size()) != columns) {
            rc = SQL_ERR_LOAD_FIELDS;
            SqlBack::setCode(rc);
            SqlBack::setErrm(std::to_string(reader.lineNumber()).c_str());
            break;
        }
        for (int i = 0; i < columns && rc == 0; i++)
            rc = loadValue(*cells[static_cast<size_t>(i)], fields[static_cast<size_t>(i)],
                           reader.sizes()[static_cast<size_t>(i)]);
        if (rc != 0) {
            SqlBack::setCode(rc);
            SqlBack::setErrm(std::to_string(reader.lineNumber()).c_str());
            break;
        }
        rc = insert.c->cuExecuteStmt(use);
        if (rc != 0)
            break;
        rows++;
    }
    SqlBack::SetProcessedRows(rows);
    return own ? finishOwnTransaction(rc, rows) : rc;
}

}  // namespace

int sqlLoad(const char* file, const char* delimiter, const char* statement) {
    if (int refused = refusedDelimiter(delimiterOf(delimiter)))
        return refused;
    Loader loader;
    int rc = loader.prepare(statement);
    if (rc != 0)
        return rc;
    FILE* f = std::fopen(file, "r");
    if (!f) {
        rtsSetFormMsg(file);
        return SQL_ERR_LOAD_OPEN;
    }
    rc = loader.load(f, delimiterOf(delimiter), statement);
    std::fclose(f);
    return rc;
}

// --- UNLOAD -----------------------------------------------------------------------

namespace {

// An UNLOAD file: values escaped and followed by the delimiter.
struct UnloadFile {
    FILE* f;
    char delimiter;

    void text(const char* s, size_t n) {
        const char* run = s;
        for (size_t i = 0; i < n; i++) {
            char c = s[i];
            if (c == '\\' || c == '\n' || c == delimiter) {
                fwrite_unlocked(run, 1, static_cast<size_t>(s + i - run), f);
                putc_unlocked('\\', f);
                run = s + i;
            }
        }
        fwrite_unlocked(run, 1, static_cast<size_t>(s + n - run), f);
    }
};

// One column of the UNLOAD's cursor: its type copied (the describe
// accessors share their descriptors) and its storage.
struct Column {
    FieldType type;
    Field value;
    RLocator* locator;  // BYTE and TEXT: the storage is this word
};

}  // namespace

// One value; 0, or SQL_ERR_UNLOAD_VALUE for a number without a decimal.
static int unloadField(UnloadFile& out, const Field* f) {
    if (f->isNull())
        return 0;
    switch (f->type->type) {
        case TY_BYTE:
        case TY_TEXT:
            f->d_Locator()->locWriteFile(out.f, out.delimiter);
            return 0;
        case TY_SMALLFLOAT:
        case TY_FLOAT:
        case TY_DECIMAL:
        case TY_MONEY: {
            static std::string text;
            if (!unloadNumberText(f, text))
                return SQL_ERR_UNLOAD_VALUE;
            out.text(text.data(), text.size());
            return 0;
        }
        default: {
            const char* text = f->tmpChar(0);
            out.text(text, std::strlen(text));
            return 0;
        }
    }
}

int sqlUnload(const char* file, const char* delimiter, const char* statement, SqlVars* use) {
    if (int refused = refusedDelimiter(delimiterOf(delimiter)))
        return refused;
    UnloadTarget target;
    FILE* f = target.open(file);
    if (!f) {
        rtsSetFormMsg(file);
        return SQL_ERR_UNLOAD_CREATE;
    }
    std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
    UnloadFile out{f, delimiterOf(delimiter)};
    long rows = 0;
    int rc = 0;
    {
        OwnCursor cursor;
        rc = cursor.c->cuDeclareDynamic("cu_unload", statement);
        std::vector<Column> columns;
        if (rc == 0) {
            int count = SqlBack::getSqlCount();
            columns.resize(static_cast<size_t>(count));
            for (int i = 0; i < count; i++) {
                Column& col = columns[static_cast<size_t>(i)];
                const Field* v = SqlBack::getSqlValue(i);
                col.type = *v->type;
                col.value.type = &col.type;
                col.value.data = v->data;
                Type t = col.type.type;
                if (t == TY_BYTE || t == TY_TEXT) {
                    col.locator = v->d_Locator()->body;
                    col.value.data = reinterpret_cast<char*>(&col.locator);
                    col.value.d_Locator()->locLocateInMemory(t == TY_BYTE);
                }
            }
            rc = cursor.c->cuOpen(use, 0);
            cursor.open = rc == 0;
        }
        while (rc == 0) {
            rc = cursor.c->cuFetch(nullptr, FETCH_NEXT, 0);
            if (rc != 0)
                break;
            for (const Column& col : columns) {
                rc = unloadField(out, &col.value);
                if (rc != 0)
                    break;
                putc_unlocked(out.delimiter, f);
            }
            if (rc != 0)
                break;
            putc_unlocked('\n', f);
            if (std::ferror(f)) {
                rc = SQL_ERR_UNLOAD_CREATE;
                rtsSetFormMsg(file);
                break;
            }
            rows++;
        }
    }
    // A failed UNLOAD leaves the previous file as it was: no row was unloaded.
    if (rc != 0 && rc != 100) {
        target.abandon();
        rows = 0;
    } else if (!target.commit()) {
        rtsSetFormMsg(file);
        rc = SQL_ERR_UNLOAD_CREATE;
        rows = 0;
    }
    SqlBack::SetProcessedRows(rows);
    return rc;
}

// --- builtins ---------------------------------------------------------------------

static const char* const SRC = "r_sql";

int sql_F_load(int nargs) {
    builtinArgs(nargs, 3, SRC, 800);
    std::string statement;
    bool whole = sqlPopText(statement);
    std::string delimiter = op_popArg_text();
    std::string file = op_popArg_text();
    status = 0;
    sqlDone(whole ? sqlLoad(file.c_str(), delimiter.c_str(), statement.c_str()) : sqlTextRefused());
    return 0;
}

int sql_F_unload(int nargs) {
    builtinArgs(nargs, 4, SRC, 810);
    int32_t use = 0;
    op_popArg_long(use);
    std::string statement;
    bool whole = sqlPopText(statement);
    std::string delimiter = op_popArg_text();
    std::string file = op_popArg_text();
    status = 0;
    sqlDone(whole ? sqlUnload(file.c_str(), delimiter.c_str(), statement.c_str(),
                              use ? useVars : nullptr)
                  : sqlTextRefused());
    return 0;
}

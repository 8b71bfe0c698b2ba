#include "report/repsort.h"

#include <cstdio>

#include "report/repgroup.h"
#include "report/report.h"
#include "runtime/status.h"
#include "sql/sqlback.h"

namespace {

// The result of a FETCH past the last row.
constexpr int SORT_NO_MORE_ROWS = 100;

std::string numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

// The column type of a parameter: its SQL type name, except that a MONEY
// keeps its precision and scale (the bare name would mean MONEY(16,2) and
// round or refuse the values), so that every value comes back unchanged.
std::string columnType(const FieldType* type) {
    if (type->type == TY_MONEY) {
        int precision = qualDecPrecision(type->qual), scale = qualDecScale(type->qual);
        char text[32];
        if (scale == DEC_FLOATING)
            std::snprintf(text, sizeof text, "DECIMAL(%d)", precision);
        else
            std::snprintf(text, sizeof text, "MONEY(%d,%d)", precision, scale);
        return text;
    }
    // The name lives in a static buffer: copied at once.
    return sqlTypeName(type);
}

void dropTable(const Report& r) {
    std::string text = numbered("drop table t_r", r.number);
    static_cast<void>(SqlBack::execute(text.c_str(), nullptr));  // nothing to do about a failure
}

// Closes and releases both cursors (made or not).
void releaseCursors(Report& r) {
    for (Cursor* c : {r.sortInsert, r.sortSelect}) {
        if (!c)
            continue;
        static_cast<void>(c->cuClose());  // a cursor never opened: nothing to close
        static_cast<void>(c->cuFree());
        delete c;
    }
    r.sortInsert = r.sortSelect = nullptr;
}

// An exception that ends the program (or the statement) is pending.
bool errorPending() { return (exeptionClass & ~(EXC_WARNING | EXC_NOTFOUND)) != 0; }

// A host variable of a BYTE or TEXT value points at the value's locator
// body, which an assignment replaces: the cursors of a report with such a
// parameter own no lists; each PUT and FETCH is given lists bound for it.
bool largeObjects(const Report& r) {
    for (const Field& f : r.params)
        if (f.type->type == TY_BYTE || f.type->type == TY_TEXT)
            return true;
    return false;
}

SqlVars* useList(Report& r) {
    SqlVars* use = newUseVars(static_cast<int>(r.params.size()));
    for (Field& variable : r.params)
        sqlVarsBindField(use, &variable);
    return use;
}

SqlVars* intoList(Report& r) {
    SqlVars* into = newIntoVars(static_cast<int>(r.rows.size()));
    for (DField* row : r.rows)
        sqlVarsBindField(into, row);
    return into;
}

}  // namespace

// --- the statement texts -----------------------------------------------------

std::string repSortCreateText(const Report& r) {
    std::string text = numbered("create temp table t_r", r.number) + "(";
    for (size_t i = 0; i < r.params.size(); i++) {
        if (i > 0)
            text += ",";
        text += numbered("par", static_cast<int>(i)) + " " + columnType(r.params[i].type);
    }
    return text + ") with no log";
}

std::string repSortIndexText(const Report& r) {
    if (!r.groups)
        return "";
    std::string text =
        "create index " + numbered("i_r", r.number) + " on " + numbered("t_r", r.number) + " (";
    for (const Group* g = r.groups; g; g = g->next)
        text += numbered("par", g->index) + " " + (g->next ? "," : "");
    return text + ")";
}

std::string repSortInsertText(const Report& r) {
    std::string text = numbered("insert into t_r", r.number) + " values (";
    for (size_t i = 0; i < r.params.size(); i++)
        text += i > 0 ? ",?" : "?";
    return text + ") ";
}

std::string repSortSelectText(const Report& r) {
    std::string text = numbered("select * from t_r", r.number);
    if (r.groups) {
        text += " order by ";
        for (const Group* g = r.groups; g; g = g->next)
            text += numbered("par", g->index) + " " + (g->descending ? "desc" : "") + " " +
                    (g->next ? "," : "");
    }
    return text;
}

// --- the four calls ----------------------------------------------------------

int repSortOpen(Report& r) {
    // A START from a section of the report while FINISH reads its rows: the
    // table is in use.
    if (r.sortReading)
        return REP_ERR_SORT_TABLE;
    repSortDrop(r);
    std::string create = repSortCreateText(r);
    if (SqlBack::execute(create.c_str(), nullptr) < 0)
        return REP_ERR_SORT_TABLE;
    std::string index = repSortIndexText(r);
    if (!index.empty() && SqlBack::execute(index.c_str(), nullptr) < 0) {
        dropTable(r);
        return REP_ERR_SORT_INDEX;
    }
    r.sortInsert = new Cursor;
    r.sortSelect = new Cursor;
    // The shared lists are filled only now, just before each DECLARE takes
    // them over: running a statement may fill them itself.
    bool rebind = largeObjects(r);
    SqlVars* use = rebind ? nullptr : useList(r);
    std::string insert = repSortInsertText(r);
    int rc = r.sortInsert->cuDeclare(numbered("s_r", r.number).c_str(), 0, use, nullptr,
                                     insert.c_str(), 1);
    if (rc >= 0)
        rc = r.sortInsert->cuOpen(nullptr, 0);
    if (rc < 0) {
        releaseCursors(r);
        dropTable(r);
        return REP_ERR_SORT_CURSOR;
    }
    SqlVars* into = rebind ? nullptr : intoList(r);
    std::string select = repSortSelectText(r);
    if (r.sortSelect->cuDeclare(numbered("c_r", r.number).c_str(), 0, nullptr, into, select.c_str(),
                                1) < 0) {
        releaseCursors(r);
        dropTable(r);
        return REP_ERR_SORT_READ;
    }
    return 0;
}

int repSortPut(Report& r) {
    if (!r.sortInsert)
        return REP_ERR_SORT_PUT;
    SqlVars* use = largeObjects(r) ? useList(r) : nullptr;
    return r.sortInsert->cuPut(use) < 0 ? REP_ERR_SORT_PUT : 0;
}

int repSortRows(Report& r) {
    // A FINISH from a section of the report while its rows are read finds
    // no table to read.
    if (!r.sortSelect || r.sortReading)
        return REP_ERR_SORT_READ;
    // Closing the insert cursor flushes the rows it still holds.
    if (r.sortInsert->cuClose() < 0) {
        repSortDrop(r);
        return REP_ERR_SORT_PUT;
    }
    Cursor* select = r.sortSelect;
    if (select->cuOpen(nullptr, 0) < 0) {
        repSortDrop(r);
        return REP_ERR_SORT_READ;
    }
    // While the sections run for the rows, the table stays (a START or
    // FINISH of the report from one of them fails).
    r.sortReading = true;
    bool rebind = largeObjects(r);
    int rc = 0;
    for (;;) {
        int fetched = select->cuFetch(rebind ? intoList(r) : nullptr, FETCH_NEXT, 0);
        if (fetched == SORT_NO_MORE_ROWS)
            break;
        if (fetched != 0) {
            rc = REP_ERR_SORT_READ;
            break;
        }
        r.everyRow();
        if (errorPending())
            break;
    }
    r.sortReading = false;
    repSortDrop(r);
    return rc;
}

void repSortDrop(Report& r) {
    if (r.sortReading || !r.sortInsert)
        return;
    releaseCursors(r);
    dropTable(r);
}

// INSERT, UPDATE and DELETE through a view, as the server takes them:
// SQLite changes no view, so a statement on a view of one table (without
// aggregates, DISTINCT, GROUP BY, UNION or a join) is written on that table.
//
//   INSERT INTO v [(c, ...)] ...     INSERT INTO t (the columns of c, ...) ...
//   UPDATE v SET c = e ... [WHERE w] UPDATE t SET (c's column) = e' ...
//                                    WHERE (the view's condition) AND (w')
//   DELETE FROM v [WHERE w]          DELETE FROM t WHERE (...) AND (w')
//
// where e' and w' read the view's columns as the view computes them. A
// value goes only into a view's column that is a column of its table.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sql/informix/ixdialect.h"

// A view of one table, from its stored CREATE VIEW text.
struct IxView {
    std::string table;  // the table, as the view names it
    std::string alias;  // the table's alias in the view, "" for none
    // The view's columns (lower case) and what each is (SQLite's text).
    std::vector<std::pair<std::string, std::string>> columns;
    std::string where;  // the view's condition, "" for none
};

// Reads a stored CREATE VIEW text; columnsOf gives the columns of a table
// (for SELECT *). False for a view that is not of one table alone.
bool ixParseView(const std::string& sql, const IxCatalog& catalog, IxView& view);

// The column of the view's table that a view's column is, "" when it is
// an expression (or not a column of the view).
std::string ixViewColumn(const IxView& view, const std::string& column);

// A statement of the program on a view (out.sql, SQLite's text) written on
// the view's table; out.error and out.errorText when a value would go into
// an expression of the view. A statement on a table, or on a view of
// another kind, is left as it is (SQLite refuses to change such a view).
// named, when given, is the name the statement changes as out.sql gives
// it (in lower case, without quotes): it is not read from out.sql again.
void ixThroughView(IxStatement& out, const IxCatalog& catalog, const std::string* named = nullptr);

// The statement text when it is CREATE [PUBLIC | PRIVATE] SYNONYM s FOR t
// or DROP SYNONYM s, rewritten into out. A synonym is a view of the whole
// of its table (so INSERT, UPDATE and DELETE through it go to the table),
// marked in its stored text so that DROP SYNONYM drops only a view made
// so. Its names are rewritten as a view's (owners dropped, db: of the
// current database). False, out untouched, for any other statement.
bool ixSynonym(const std::string& text, IxStatement& out, const IxCatalog& catalog);

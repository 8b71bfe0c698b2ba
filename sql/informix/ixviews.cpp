#include "sql/informix/ixviews.h"

#include "sql/informix/esql.h"
#include "sql/informix/ixerrors.h"
#include "sql/informix/ixrewrite.h"

namespace {

// A select item [from, to): its name and what it is.
bool selectItem(const IxToks& toks, const IxSig& sig, size_t from, size_t to,
                std::pair<std::string, std::string>& item) {
    if (from >= to)
        return false;
    size_t end = to;
    std::string name;
    const IxTok& last = toks[sig[to - 1]];
    if (to - from >= 3 && ixIsWord(toks[sig[to - 2]], "AS") && ixIsName(last)) {
        name = ixPlainName(last);
        end = to - 2;
    } else if (to - from >= 2 && ixIsName(last)) {
        const IxTok& before = toks[sig[to - 2]];
        if (ixIsName(before) || ixIsPunct(before, ")") || before.kind == IxToken::Number ||
            before.kind == IxToken::String) {
            name = ixPlainName(last);  // an alias without AS
            end = to - 1;
        }
    }
    if (name.empty()) {
        // A column keeps its name; SQLite names an expression by its text.
        name = ixIsName(last) ? ixPlainName(last) : ixLower(ixSpanText(toks, sig, from, to));
    }
    item = {name, ixSpanText(toks, sig, from, end)};
    return true;
}

// The plain name of a column that an expression text is (with or without
// the view's alias or table before it); "" for another expression.
std::string columnOf(const IxView& view, const std::string& expr) {
    IxToks toks = ixTokens(expr);
    IxSig sig = ixSignificant(toks);
    if (sig.size() == 1 && ixIsName(toks[sig[0]]))
        return ixPlainName(toks[sig[0]]);
    if (sig.size() == 3 && ixIsPunct(toks[sig[1]], ".") && ixIsName(toks[sig[2]])) {
        std::string q = ixPlainName(toks[sig[0]]);
        if (q == view.alias || q == view.table)
            return ixPlainName(toks[sig[2]]);
    }
    return std::string();
}

const std::string* viewExpression(const IxView& view, const std::string& column) {
    for (const auto& [name, expr] : view.columns)
        if (name == column)
            return &expr;
    return nullptr;
}

// The column of the table for the view's column name; false with the
// error set when there is none.
bool targetColumn(const IxView& view, const std::string& viewName, const std::string& name,
                  IxStatement& out, std::string& column) {
    if (!viewExpression(view, name)) {
        out.error = IX_ERR_NO_COLUMN;
        out.errorText = name;
        return false;
    }
    column = ixViewColumn(view, name);
    if (column.empty()) {
        out.error = IX_ERR_OTHER;
        out.errorText = "the column " + name + " of the view " + viewName + " is an expression";
        return false;
    }
    return true;
}

// What a synonym's view holds after its AS in the stored text. A comment
// of a program's text is written as a blank, so no view that a program
// creates bears it.
constexpr const char* SYNONYM_MARK = "/* synonym */";

// The stored text of a view made as a synonym: CREATE VIEW name AS, then
// the mark.
bool madeAsSynonym(const std::string& sql) {
    IxScanner scan(sql);
    IxSpan t;
    bool as = false;
    while (scan.next(t)) {
        if (t.kind == IxToken::Space)
            continue;
        std::string_view text = std::string_view(sql).substr(t.start, t.length);
        if (as)
            return text == SYNONYM_MARK;
        as = t.kind == IxToken::Word && ixPlainName(t.kind, text) == "as";
    }
    return false;
}

// The plain name that the last significant token of a text is ("" when it
// is not a name).
std::string lastName(const std::string& sql) {
    IxToks toks = ixTokens(sql);
    IxSig sig = ixSignificant(toks);
    return !sig.empty() && ixIsName(toks[sig.back()]) ? ixPlainName(toks[sig.back()])
                                                      : std::string();
}

// A database is open: what it holds can be asked.
bool open(const IxCatalog& catalog) {
    return catalog.database && catalog.table && !catalog.database().empty();
}

bool malformed(IxStatement& out, const char* form) {
    out = IxStatement();
    out.error = IX_ERR_SYNTAX;
    out.errorText = std::string("a synonym is written ") + form;
    return true;
}

// CREATE SYNONYM: the view of the whole table, the mark after its AS.
bool createSynonym(const IxToks& toks, const IxSig& sig, size_t name, IxStatement& out,
                   const IxCatalog& catalog) {
    static constexpr const char* form = "CREATE SYNONYM name FOR table";
    size_t forAt = name;
    while (forAt < sig.size() && !ixIsWord(toks[sig[forAt]], "FOR"))
        forAt++;
    if (forAt == name || forAt + 1 >= sig.size())
        return malformed(out, form);
    ixRewrite("CREATE VIEW " + ixSpanText(toks, sig, name, forAt) + " AS SELECT * FROM " +
                  ixSpanText(toks, sig, forAt + 1, sig.size()),
              out, catalog);
    if (out.error != 0)
        return true;  // a table of another database, ...
    // The table: one name (its owner and database gone) after FROM.
    IxToks view = ixTokens(out.sql);
    IxSig at = ixSignificant(view);
    size_t from = 0;
    while (from < at.size() && !ixIsWord(view[at[from]], "FROM"))
        from++;
    if (from + 2 != at.size() || !ixIsName(view[at[from + 1]]))
        return malformed(out, form);
    std::string table = ixPlainName(view[at[from + 1]]);
    std::vector<IxTableColumn> columns;
    int serial = -1;
    if (open(catalog) && !catalog.table(table, columns, serial)) {
        out = IxStatement();
        out.error = IX_ERR_NO_TABLE;
        out.errorText = table;
        return true;
    }
    for (size_t k = 0; k < at.size(); k++)
        if (ixIsWord(view[at[k]], "AS")) {
            view[at[k]].out += std::string(" ") + SYNONYM_MARK;
            break;
        }
    out.sql = ixWritten(view);
    return true;
}

// DROP SYNONYM: the view, when it was made as a synonym.
bool dropSynonym(const IxToks& toks, const IxSig& sig, IxStatement& out, const IxCatalog& catalog) {
    // DROP SYNONYM [IF EXISTS] name: the name is rewritten alone (as the
    // name of a view it loses its owner and database).
    static constexpr std::string_view drop = "DROP VIEW ";
    bool ifExists =
        sig.size() >= 4 && ixIsWord(toks[sig[2]], "IF") && ixIsWord(toks[sig[3]], "EXISTS");
    size_t name = ifExists ? 4 : 2;
    if (name >= sig.size())
        return malformed(out, "DROP SYNONYM name");
    ixRewrite(std::string(drop) + ixSpanText(toks, sig, name, sig.size()), out, catalog);
    if (out.error != 0)
        return true;
    if (ifExists)
        out.sql.insert(drop.size(), "IF EXISTS ");
    std::string view = lastName(out.sql);
    if (view.empty())
        return malformed(out, "DROP SYNONYM name");
    if (!open(catalog))
        return true;  // the adapter says that no database is open
    std::string sql;
    std::vector<IxTableColumn> columns;
    int serial = -1;
    bool isView = catalog.view && catalog.view(view, sql);
    if (isView && madeAsSynonym(sql))
        return true;
    bool isTable = !isView && catalog.table(view, columns, serial);
    if (!isView && !isTable && ifExists)
        return true;  // nothing of that name: nothing to do
    out = IxStatement();
    out.error = isView || isTable ? IX_ERR_SYNTAX : IX_ERR_NO_TABLE;
    out.errorText = isView    ? view + " is a view, not a synonym"
                    : isTable ? view + " is a table, not a synonym"
                              : view;
    return true;
}

}  // namespace

bool ixSynonym(const std::string& text, IxStatement& out, const IxCatalog& catalog) {
    IxToks toks = ixTokens(text);
    IxSig sig = ixSignificant(toks);
    auto word = [&](size_t k, IxWord w) { return k < sig.size() && ixIsWord(toks[sig[k]], w); };
    if (word(0, "DROP") && word(1, "SYNONYM"))
        return dropSynonym(toks, sig, out, catalog);
    if (!word(0, "CREATE"))
        return false;
    size_t k = word(1, "PUBLIC") || word(1, "PRIVATE") ? 2 : 1;
    return word(k, "SYNONYM") && createSynonym(toks, sig, k + 1, out, catalog);
}

bool ixParseView(const std::string& sql, const IxCatalog& catalog, IxView& view) {
    view = IxView();
    IxToks toks = ixTokens(sql);
    IxSig sig = ixSignificant(toks);
    auto word = [&](size_t k, IxWord w) { return k < sig.size() && ixIsWord(toks[sig[k]], w); };
    for (size_t k = 0; k + 1 < sig.size(); k++) {
        const IxTok& t = toks[sig[k]];
        if ((ixIsAnyWord(t, {"COUNT", "SUM", "AVG", "MIN", "MAX", "TOTAL", "GROUP_CONCAT"}) &&
             ixIsPunct(toks[sig[k + 1]], "(")) ||
            ixIsAnyWord(t, {"OVER", "UNION", "INTERSECT", "EXCEPT", "JOIN", "GROUP", "HAVING",
                            "LIMIT", "DISTINCT"}))
            return false;
    }
    // CREATE [TEMP] VIEW [IF NOT EXISTS] [schema.]name [(columns)] AS SELECT
    size_t k = word(1, "TEMP") || word(1, "TEMPORARY") ? 3 : 2;
    if (word(k, "IF"))
        k += word(k + 1, "NOT") ? 3 : 2;
    if (k + 1 < sig.size() && ixIsPunct(toks[sig[k + 1]], "."))
        k += 2;
    k++;
    std::vector<std::string> names;
    if (k < sig.size() && ixIsPunct(toks[sig[k]], "(")) {
        size_t close = 0;
        for (auto [from, to] : ixElements(toks, sig, k, close))
            names.push_back(to == from + 1 ? ixPlainName(toks[sig[from]]) : "");
        k = close + 1;
    }
    if (!word(k, "AS") || !word(k + 1, "SELECT"))
        return false;
    k += word(k + 2, "ALL") ? 3 : 2;
    // The select items up to FROM.
    size_t from = k, fromAt = sig.size();
    int depth = 0;
    std::vector<std::pair<size_t, size_t>> items;
    for (; k < sig.size(); k++) {
        const IxTok& t = toks[sig[k]];
        depth += ixIsPunct(t, "(") ? 1 : ixIsPunct(t, ")") ? -1 : 0;
        if (depth != 0)
            continue;
        if (ixIsPunct(t, ",") || ixIsWord(t, "FROM")) {
            items.push_back({from, k});
            from = k + 1;
        }
        if (ixIsWord(t, "FROM")) {
            fromAt = k;
            break;
        }
    }
    // FROM [schema.]table [[AS] alias] [WHERE condition] [ORDER BY ...]
    k = fromAt + 1;
    if (k + 1 < sig.size() && ixIsPunct(toks[sig[k + 1]], "."))
        k += 2;
    if (k >= sig.size() || !ixIsName(toks[sig[k]]))
        return false;
    view.table = ixPlainName(toks[sig[k++]]);
    if (word(k, "AS"))
        k++;
    if (k < sig.size() && ixIsName(toks[sig[k]]) && !word(k, "WHERE") && !word(k, "ORDER"))
        view.alias = ixPlainName(toks[sig[k++]]);
    size_t end = sig.size();
    while (end > k && ixIsPunct(toks[sig[end - 1]], ";"))
        end--;
    if (word(k, "WHERE")) {
        size_t order = k + 1;
        for (depth = 0; order < end; order++) {
            const IxTok& t = toks[sig[order]];
            depth += ixIsPunct(t, "(") ? 1 : ixIsPunct(t, ")") ? -1 : 0;
            if (depth == 0 && ixIsWord(t, "ORDER"))
                break;
        }
        view.where = ixSpanText(toks, sig, k + 1, order);
        k = order;
    }
    if (k < end && !word(k, "ORDER"))
        return false;  // another table, a subquery: not one table alone
    for (auto [a, b] : items) {
        bool star = b == a + 1 && ixIsPunct(toks[sig[a]], "*");
        bool tableStar = b == a + 3 && ixIsPunct(toks[sig[a + 2]], "*");
        if (star || tableStar) {
            std::vector<IxTableColumn> columns;
            int serial = -1;
            if (!catalog.table || !catalog.table(view.table, columns, serial))
                return false;
            for (const IxTableColumn& c : columns)
                view.columns.push_back({c.name, ixQuoteName(c.name)});
            continue;
        }
        std::pair<std::string, std::string> item;
        if (!selectItem(toks, sig, a, b, item))
            return false;
        view.columns.push_back(item);
    }
    if (!names.empty()) {
        if (names.size() != view.columns.size())
            return false;
        for (size_t i = 0; i < names.size(); i++)
            view.columns[i].first = names[i];
    }
    return !view.columns.empty();
}

std::string ixViewColumn(const IxView& view, const std::string& column) {
    const std::string* expr = viewExpression(view, column);
    return expr ? columnOf(view, *expr) : std::string();
}

namespace {

// How many synonyms in a row a statement is carried through.
constexpr int SYNONYM_CHAIN = 16;

void throughView(IxStatement& out, const IxCatalog& catalog, const std::string* named, int chain);

// A statement written on the target of a synonym: that target may be a
// view (or another synonym) in turn.
void throughSynonym(IxStatement& out, const IxCatalog& catalog, const std::string& sql,
                    const IxView& view, int chain) {
    if (out.error == 0 && madeAsSynonym(sql) && chain < SYNONYM_CHAIN)
        throughView(out, catalog, &view.table, chain + 1);
}

}  // namespace

void ixThroughView(IxStatement& out, const IxCatalog& catalog, const std::string* named) {
    throughView(out, catalog, named, 0);
}

namespace {

void throughView(IxStatement& out, const IxCatalog& catalog, const std::string* named, int chain) {
    if (!catalog.view || out.error != 0)
        return;
    size_t target = out.kind == SQ_UPDATE ? 1 : 2;  // UPDATE v, INSERT INTO v, DELETE FROM v
    // The name the statement changes, read first: most name a table, and
    // the rest of the statement is read only for a view.
    std::string read;
    if (!named) {
        size_t seen = 0;
        IxScanner scan(out.sql);
        IxSpan t;
        while (seen <= target && scan.next(t)) {
            if (t.kind == IxToken::Space || t.kind == IxToken::Comment || seen++ < target)
                continue;
            if (t.kind == IxToken::Word || t.kind == IxToken::Quoted || t.kind == IxToken::Name) {
                read = ixPlainName(t.kind, std::string_view(out.sql).substr(t.start, t.length));
                named = &read;
            }
        }
    }
    std::string sql;
    IxView view;
    if (!named || !catalog.view(*named, sql) || !ixParseView(sql, catalog, view))
        return;
    const std::string& name = *named;
    IxToks toks = ixTokens(out.sql);
    IxSig sig = ixSignificant(toks);
    std::string table = ixQuoteName(view.table);
    std::string column;
    if (out.kind == SQ_INSERT) {
        toks[sig[target]].out = table;
        size_t k = target + 1;
        if (k < sig.size() && ixIsPunct(toks[sig[k]], "(")) {
            size_t close = 0;
            for (auto [from, to] : ixElements(toks, sig, k, close)) {
                if (!targetColumn(view, name, ixPlainName(toks[sig[from]]), out, column))
                    return;
                toks[sig[from]].out = ixQuoteName(column);
            }
        } else {
            std::string list;
            for (const auto& [viewColumn, expr] : view.columns) {
                if (!targetColumn(view, name, viewColumn, out, column))
                    return;
                list += (list.empty() ? " (" : ", ") + ixQuoteName(column);
            }
            toks[sig[target]].out += list + ")";
        }
        out.sql = ixWritten(toks);
        throughSynonym(out, catalog, sql, view, chain);
        return;
    }
    toks[sig[target]].out = table + (view.alias.empty() ? "" : " AS " + ixQuoteName(view.alias));
    // The columns SET assigns, then the view's columns the values and the
    // condition read.
    std::vector<bool> assigned(sig.size(), false);
    int depth = 0;
    size_t where = sig.size();
    for (size_t k = target + 1; k < sig.size(); k++) {
        const IxTok& t = toks[sig[k]];
        depth += ixIsPunct(t, "(") ? 1 : ixIsPunct(t, ")") ? -1 : 0;
        if (depth == 0 && ixIsWord(t, "WHERE") && where == sig.size())
            where = k;
        bool set = out.kind == SQ_UPDATE && where == sig.size() && depth == 0 && k > target + 1 &&
                   (ixIsWord(toks[sig[k - 1]], "SET") || ixIsPunct(toks[sig[k - 1]], ","));
        if (set && ixIsName(t) && k + 1 < sig.size() && ixIsPunct(toks[sig[k + 1]], "=")) {
            if (!targetColumn(view, name, ixPlainName(t), out, column))
                return;
            toks[sig[k]].out = ixQuoteName(column);
            assigned[k] = true;
        }
    }
    for (size_t k = target + 1; k < sig.size(); k++) {
        IxTok& t = toks[sig[k]];
        if (assigned[k] || !ixIsName(t) ||
            (k + 1 < sig.size() &&
             (ixIsPunct(toks[sig[k + 1]], "(") || ixIsPunct(toks[sig[k + 1]], "."))))
            continue;
        bool qualified = k >= 2 && ixIsPunct(toks[sig[k - 1]], ".");
        if (qualified && ixPlainName(toks[sig[k - 2]]) != name)
            continue;  // a column of another table
        const std::string* expr = viewExpression(view, ixPlainName(t));
        if (!expr)
            continue;
        if (qualified)
            ixClear(toks, sig, k - 2, k);
        t.out = "(" + *expr + ")";
    }
    if (!view.where.empty()) {
        if (where < sig.size()) {
            toks[sig[where]].out = "WHERE (" + view.where + ") AND (";
            toks[sig.back()].out += ")";
        } else {
            toks.back().out += " WHERE " + view.where;
        }
    }
    out.sql = ixWritten(toks);
    throughSynonym(out, catalog, sql, view, chain);
}

}  // namespace

// The statements that change rows: INSERT, UPDATE and DELETE. Each value
// stored into a typed column takes that column's stored form (a literal
// converted, an expression fitted), a serial gets its next number, and
// WHERE CURRENT OF names the cursor's row by its rowid.

#include "sql/informix/ixstatements.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "sql/informix/esql.h"
#include "sql/informix/ixdates.h"
#include "sql/informix/ixerrors.h"
#include "sql/informix/ixserial.h"
#include "sql/sqltypes.h"

namespace {

using Tok = IxTok;

// The text of the tokens [from, to) of the significant list, as written.
std::string rawText(const std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from,
                    size_t to) {
    std::string s;
    for (size_t k = from; k < to && k < sig.size(); k++)
        s += toks[sig[k]].text;
    return s;
}

// A number with its sign as one value: "-", "+" then a number.
bool signedNumber(const std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from,
                  size_t to) {
    const Tok& sign = toks[sig[from]];
    return to == from + 2 && sign.kind == Tok::Punct && (sign.text == "-" || sign.text == "+") &&
           toks[sig[from + 1]].kind == Tok::Number;
}

// An expression stored into a number, DATE, DATETIME or INTERVAL column:
// its value is brought to the column's type as a literal's is (a DATETIME
// to the column's qualifier, as EXTEND does), the statement failing when
// it does not convert or fit. A column that holds its decimals as floating point is
// named, for its own check.
void fitExpression(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from, size_t to,
                   const IxTableColumn& column) {
    const SqlColType& t = column.type;
    bool number = t.type == SQLDECIMAL || t.type == SQLMONEY || t.type == SQLSMINT ||
                  t.type == SQLINT || t.type == SQLSERIAL;
    std::string call, args;
    if (number) {
        call = "dec_fit(";
        args = std::to_string(t.type) + ", " + std::to_string(t.length);
        if (column.floating)
            args += ", " + ixQuoteString(column.name.data(), column.name.size());
    } else if (t.type == SQLDTIME || t.type == SQLDATE) {
        call = "extend(";
        args = std::to_string(t.type == SQLDATE ? QUAL_DT_YEAR_TO_DAY : t.length) + ", " +
               std::to_string(IX_FROM_TEXT);
    } else if (t.type == SQLINTERVAL) {
        call = "dec_fit(";
        args = std::to_string(t.type) + ", " + std::to_string(t.length);
    } else {
        return;
    }
    toks[sig[from]].out = call + toks[sig[from]].out;
    toks[sig[to - 1]].out += ", " + args + ")";
}

// The number (from 1) of the parameter at token index i: the "?" up to it.
int paramOrdinal(const IxToks& toks, size_t i) {
    int ordinal = 0;
    for (size_t j = 0; j <= i; j++)
        if (toks[j].kind == Tok::Param)
            ordinal++;
    return ordinal;
}

// A value stored into a column: a parameter's column is noted, a literal
// is turned into the column's stored form.
void columnValue(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from, size_t to,
                 const IxTableColumn& column, IxStatement& out, const IxCatalog& catalog) {
    if (column.type.type < 0 || to <= from)
        return;
    bool sign = signedNumber(toks, sig, from, to);
    if (sign)
        from++;
    else if (to != from + 1)
        return fitExpression(toks, sig, from, to, column);
    Tok& v = toks[sig[from]];
    bool time = column.type.type == SQLDTIME || column.type.type == SQLDATE ||
                column.type.type == SQLINTERVAL;
    if (time && v.kind == Tok::Word && !ixIsWord(v, "NULL"))
        return fitExpression(toks, sig, from, to, column);  // TODAY, CURRENT, a column
    if (v.kind == Tok::Param) {
        int ordinal = paramOrdinal(toks, sig[from]);
        if (ordinal >= 1 && static_cast<size_t>(ordinal) <= out.paramTypes.size())
            out.paramTypes[static_cast<size_t>(ordinal - 1)] = column.type;
    } else if ((v.kind == Tok::String || v.kind == Tok::Quoted || v.kind == Tok::Number) &&
               catalog.literal) {
        // The literal as written: what is written for it still, most often.
        // The sign belongs to the number: -25.555 is rounded as 25.555 is.
        std::string text, written;
        bool negative = sign && toks[sig[from - 1]].text == "-";
        const std::string* literal = &v.out;
        if (negative || v.out != v.text) {
            written.assign(negative ? "-" : "").append(v.text);
            literal = &written;
        }
        if (sign)
            ixClear(toks, sig, from - 1, from);
        int rc = catalog.literal(*literal, v.kind != Tok::Number, column.type, text);
        if (rc == 0)
            v.out = std::move(text);
        else if (rc < 0 && out.error == 0)
            out.error = rc;
    }
    // The value, converted, is checked against what the column keeps.
    if (column.floating)
        fitExpression(toks, sig, from, from + 1, column);
}

// A name as written, in double quotes or not: lower case, without them.
std::string plainWritten(std::string_view name) {
    return ixPlainName(!name.empty() && name[0] == '"' ? IxToken::Quoted : IxToken::Word, name);
}

int columnIndex(const std::vector<IxTableColumn>& columns, std::string_view name) {
    std::string n = plainWritten(name);
    for (size_t i = 0; i < columns.size(); i++)
        if (columns[i].name == n)
            return static_cast<int>(i);
    return -1;
}

// A SERIAL column that SQLite does not number (a table made outside the
// program): a trigger of the connection's own gives a row inserted with 0
// or NULL there the next number, as the server does, and the statement
// asks for the number it gave. A trigger cannot change a table of an
// attached database (its UPDATE would name the current database's): there
// the value is numbered in the statement itself, through the same function;
// the table returned holds it, "" for the others.
std::string numberSerial(const std::string& written, const IxTableColumn& column,
                         IxStatement& out) {
    std::string table = plainWritten(written);
    bool attached = !ixAttachedSchema(table).empty();
    if (!attached)
        out.before.push_back(ixSerialTrigger(table, column.name, column.serialFrom));
    out.serialOf = "SELECT " + ixQuoteName(column.name) + " FROM " + ixQuoteTable(table) +
                   " WHERE rowid = last_insert_rowid()";
    return attached ? table : std::string();
}

// INSERT INTO table [(columns)] SELECT items FROM ...: an item stored into
// a column that holds its decimals as floating point is checked against
// what the column keeps, as a value of VALUES is.
void selectedValues(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t k,
                    const std::vector<int>& target, const std::vector<IxTableColumn>& columns) {
    k++;
    if (k < sig.size() && (ixIsWord(toks[sig[k]], "DISTINCT") || ixIsWord(toks[sig[k]], "ALL")))
        k++;
    std::vector<std::pair<size_t, size_t>> items;
    size_t from = k;
    int depth = 0;
    for (; k <= sig.size(); k++) {
        bool end = k == sig.size() ||
                   (depth == 0 &&
                    (ixIsWord(toks[sig[k]], "FROM") || ixIsWord(toks[sig[k]], "UNION") ||
                     ixIsWord(toks[sig[k]], "EXCEPT") || ixIsWord(toks[sig[k]], "INTERSECT") ||
                     ixIsWord(toks[sig[k]], "WHERE") || ixIsWord(toks[sig[k]], "ORDER") ||
                     ixIsWord(toks[sig[k]], "GROUP") || ixIsWord(toks[sig[k]], "LIMIT")));
        if (end || (depth == 0 && ixIsPunct(toks[sig[k]], ","))) {
            if (from == k || (k == from + 1 && ixIsPunct(toks[sig[from]], "*")))
                return;  // an empty item, or columns of their own
            items.push_back({from, k});
            from = k + 1;
            if (end)
                break;
        } else if (ixIsPunct(toks[sig[k]], "(")) {
            depth++;
        } else if (ixIsPunct(toks[sig[k]], ")")) {
            depth--;
        }
    }
    for (size_t i = 0; i < items.size() && i < target.size(); i++)
        if (target[i] >= 0 && columns[static_cast<size_t>(target[i])].floating)
            fitExpression(toks, sig, items[i].first, items[i].second,
                          columns[static_cast<size_t>(target[i])]);
}

// INSERT INTO table [(columns)] VALUES (values): the serial column's 0 or
// NULL becomes NULL (a new serial value), the other values go to their
// columns' stored forms. A serial that the adapter numbers gets 0 for
// NULL, and 0 when the column list leaves it out.
void insertValues(std::vector<Tok>& toks, const std::vector<size_t>& sig, IxStatement& out,
                  const IxCatalog& catalog, IxTables& tables) {
    if (sig.size() < 4 || !ixIsWord(toks[sig[1]], "INTO"))
        return;
    size_t k = 2;
    std::string table = ixTableName(toks, sig, k);
    int serial = -1;
    const std::vector<IxTableColumn>& columns = tables.columns(table, serial);
    if (columns.empty())
        return;
    int numbered = -1;  // the serial the adapter numbers
    for (size_t i = 0; i < columns.size(); i++)
        if (columns[i].serialFrom > 0 && numbered < 0)
            numbered = static_cast<int>(i);
    std::string inStatement;  // the attached table whose serial the statement numbers
    if (numbered >= 0)
        inStatement = numberSerial(table, columns[static_cast<size_t>(numbered)], out);
    // The call that numbers that serial's value (before the value and ")").
    std::string numbering;
    if (!inStatement.empty()) {
        const IxTableColumn& c = columns[static_cast<size_t>(numbered)];
        numbering = ixSerialCall(inStatement, c.name, c.serialFrom);
    }
    const char* numberingEnd = numbering.empty() ? "" : ")";
    // The column of each value.
    std::vector<int> target;
    target.reserve(columns.size());  // (a list may name more, or fewer)
    size_t listClose = SIZE_MAX;
    if (k < sig.size() && ixIsPunct(toks[sig[k]], "(")) {
        for (auto [from, to] : ixElements(toks, sig, k, listClose))
            target.push_back(columnIndex(columns, rawText(toks, sig, from, to)));
        k = listClose + 1;
    } else {
        for (size_t i = 0; i < columns.size(); i++)
            target.push_back(static_cast<int>(i));
    }
    if (k < sig.size() && ixIsWord(toks[sig[k]], "SELECT")) {
        // The rows of a SELECT have no value of their own to number: such
        // rows would keep a serial of 0, so none is inserted.
        if (!numbering.empty() && out.error == 0) {
            std::string named = inStatement.substr(IX_ATTACHED.size());
            named[named.find('.')] = ':';
            out.error = IX_ERR_SYNTAX;
            out.errorText = "INSERT ... SELECT cannot number the serial of " + named;
        }
        selectedValues(toks, sig, k, target, columns);
        return;
    }
    if (k + 1 >= sig.size() || !ixIsWord(toks[sig[k]], "VALUES") ||
        !ixIsPunct(toks[sig[k + 1]], "("))
        return;
    size_t close = 0;
    auto values = ixElements(toks, sig, k + 1, close);
    bool numberedGiven = false;
    for (size_t i = 0; i < values.size() && i < target.size(); i++) {
        auto [from, to] = values[i];
        int c = target[i];
        if (c < 0)
            continue;
        if (c == serial && to == from + 1) {
            Tok& v = toks[sig[from]];
            if (v.kind == Tok::Number && std::strtod(std::string(v.text).c_str(), nullptr) == 0) {
                v.out = "NULL";
                continue;
            }
            if (v.kind == Tok::Param) {
                out.serialParam = paramOrdinal(toks, sig[from]);
                continue;
            }
        }
        columnValue(toks, sig, from, to, columns[static_cast<size_t>(c)], out, catalog);
        if (c == numbered) {
            numberedGiven = true;
            toks[sig[from]].out = numbering + "coalesce(" + toks[sig[from]].out;
            toks[sig[to - 1]].out += std::string(", 0)") + numberingEnd;
        }
    }
    if (numbered >= 0 && !numberedGiven && listClose != SIZE_MAX && close < sig.size() &&
        values.size() == target.size()) {
        const std::string& name = columns[static_cast<size_t>(numbered)].name;
        toks[sig[listClose]].out = ", " + ixQuoteName(name) + toks[sig[listClose]].out;
        toks[sig[close]].out = ", " + numbering + "0" + numberingEnd + toks[sig[close]].out;
    }
}

// UPDATE table SET column = value, ... | (columns) = (values): the values
// go to their columns' stored forms.
void updateValues(std::vector<Tok>& toks, const std::vector<size_t>& sig, IxStatement& out,
                  const IxCatalog& catalog, IxTables& tables) {
    size_t k = 1;
    if (k >= sig.size())
        return;
    std::string table = ixTableName(toks, sig, k);
    if (k >= sig.size() || !ixIsWord(toks[sig[k]], "SET"))
        return;
    int serial = -1;
    const std::vector<IxTableColumn>& columns = tables.columns(table, serial);
    if (columns.empty())
        return;
    // The assignments end at the WHERE of depth 0.
    size_t end = ixOuterWord(toks, sig, k + 1, "WHERE");
    size_t j = k + 1;
    while (j < end) {
        if (ixIsPunct(toks[sig[j]], "(")) {
            // (columns) = (values)
            size_t closeNames = 0;
            auto names = ixElements(toks, sig, j, closeNames);
            size_t eq = closeNames + 1;
            if (eq + 1 >= end || !ixIsPunct(toks[sig[eq]], "=") ||
                !ixIsPunct(toks[sig[eq + 1]], "("))
                return;
            size_t closeValues = 0;
            auto values = ixElements(toks, sig, eq + 1, closeValues);
            for (size_t i = 0; i < names.size() && i < values.size(); i++) {
                int c = columnIndex(columns, rawText(toks, sig, names[i].first, names[i].second));
                if (c >= 0)
                    columnValue(toks, sig, values[i].first, values[i].second,
                                columns[static_cast<size_t>(c)], out, catalog);
            }
            j = closeValues + 1;
        } else {
            // column = value
            if (j + 1 >= end || !ixIsPunct(toks[sig[j + 1]], "="))
                return;
            size_t from = j + 2, to = from;
            int d = 0;
            while (to < end) {
                const Tok& t = toks[sig[to]];
                if (ixIsPunct(t, "("))
                    d++;
                else if (ixIsPunct(t, ")"))
                    d--;
                else if (ixIsPunct(t, ",") && d == 0)
                    break;
                to++;
            }
            int c = columnIndex(columns, toks[sig[j]].text);
            if (c >= 0)
                columnValue(toks, sig, from, to, columns[static_cast<size_t>(c)], out, catalog);
            j = to;
        }
        if (j < end && ixIsPunct(toks[sig[j]], ","))
            j++;
        else
            break;
    }
}

}  // namespace

std::string ixTableName(const std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t& k) {
    std::string table(toks[sig[k]].text);
    if (k + 2 < sig.size() && ixIsPunct(toks[sig[k + 1]], ".")) {
        table = toks[sig[k + 2]].text;
        k += 2;
    }
    k++;
    return table;
}

void ixInsertStatement(IxToks& toks, const IxSig& sig, IxStatement& out, const IxCatalog& catalog,
                       IxTables& tables) {
    out.kind = SQ_INSERT;
    out.paramTypes.assign(static_cast<size_t>(out.params), SqlColType{-1, 0});
    insertValues(toks, sig, out, catalog, tables);
}

void ixChangeStatement(IxToks& toks, const IxSig& sig, IxStatement& out, const IxCatalog& catalog,
                       IxTables& tables) {
    auto word = [&](size_t k, IxWord w) { return k < sig.size() && ixIsWord(toks[sig[k]], w); };
    out.kind = word(0, "UPDATE") ? SQ_UPDATE : SQ_DELETE;
    out.paramTypes.assign(static_cast<size_t>(out.params), SqlColType{-1, 0});
    if (out.kind == SQ_UPDATE)
        updateValues(toks, sig, out, catalog, tables);
    size_t n = sig.size();
    if (n >= 5 && word(n - 4, "WHERE") && word(n - 3, "CURRENT") && word(n - 2, "OF")) {
        out.currentOf = std::string(toks[sig[n - 1]].text);
        ixClear(toks, sig, n - 4, n);
        toks[sig[n - 4]].out = "WHERE rowid = ?";
    }
}

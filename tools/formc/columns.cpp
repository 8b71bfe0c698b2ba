// Database columns of a form: a column found in the schema through its
// table alias or among the form's tables, its attributes copied into the
// field, and the type of a field declared FORMONLY or LIKE a column.
#include <strings.h>
#include <cstring>

#include "tools/formc/build.h"
#include "tools/formc/formc.h"
#include "tools/formc/nodetext.h"

namespace {

// SERIAL is entered as an integer, and the national character types as their plain forms; every
// other type number is returned unchanged.
int16_t columnType(const SqlColumn* c) {
    switch (c->type) {
        case SQL_SERIAL:
            return FT_INTEGER;
        case SQL_NCHAR:
            return FT_CHAR;
        case SQL_NVARCHAR:
            return FT_VARCHAR;
        default:
            return static_cast<int16_t>(c->type);
    }
}

// A null text never matches, and the comparison ignores case, so up and UP both match.
bool sameText(const Ident& a, const char* b) { return !a.isNull() && strcasecmp(a.get(), b) == 0; }

}  // namespace

FormBuild::Resolved FormBuild::resolveColumn(const Node* at, const char* alias, const char* column,
                                             bool needRecord) {
    Ident col(column);
    Resolved r;
    // With an alias, the alias's table from aliasTable (or the alias itself as the table name)
    // must exist and hold the column. The alias's screen record is required only when needRecord
    // is set.
    if (alias != nullptr) {
        if (schema == nullptr)
            stop(at, FORMC_ERR_NOT_LISTED, alias);
        Ident name(alias);
        auto it = aliasTable.find(name.get());
        Ident tableName = it != aliasTable.end() ? it->second : name;
        SqlTable* t = taLookup(schema->tables, tableName);
        if (t == nullptr)
            stop(at, FORMC_ERR_NO_TABLE, tableName.get());
        r.record = listFind(form.records, name);
        if (r.record == nullptr && needRecord)
            stop(at, FORMC_ERR_NOT_LISTED, alias);
        r.column = coLookup(t->columns, col);
        if (r.column == nullptr)
            stop(at, FORMC_ERR_NOT_IN_TABLE, column, tableName.get());
        return r;
    }
    // Without a database no column can be found.
    if (schema == nullptr)
        stop(at, FORMC_ERR_NO_COLUMN, column);
    // Without an alias, every record's table is searched, and exactly one must hold the column;
    // example: records orders and items that both have a column id stop with
    // FORMC_ERR_COLUMN_TWICE.
    int found = 0;
    for (ScreenRecord* rec = form.records; rec != nullptr; rec = rec->next) {
        auto it = aliasTable.find(rec->name.get());
        SqlTable* t = taLookup(schema->tables, it != aliasTable.end() ? it->second : rec->name);
        SqlColumn* c = t != nullptr ? coLookup(t->columns, col) : nullptr;
        if (c != nullptr) {
            found++;
            r.column = c;
            r.record = rec;
        }
    }
    if (found > 1)
        stop(at, FORMC_ERR_COLUMN_TWICE, column);
    if (found == 0)
        stop(at, FORMC_ERR_NO_COLUMN, column);
    return r;
}

// A qualified name has two children, table then column. The record is not required, so LIKE may
// name any table of the schema.
SqlColumn* FormBuild::likeColumn(Node* columnName) {
    if (columnName->childCount() > 1)
        return resolveColumn(columnName, textOf(columnName->child(0)), textOf(columnName->child(1)),
                             false)
            .column;
    return resolveColumn(columnName, nullptr, textOf(columnName->first), false).column;
}

void FormBuild::copyColumn(const SqlColumn* c, const Node* at, bool validateOnly) {
    const ColVal& v = c->attr;
    if (!v.picture.isNull())
        field->picture = v.picture;
    if (!v.comments.isNull())
        field->comment = v.comments;
    if (!v.defaultValue.isNull())
        field->defaultValue = v.defaultValue;
    std::string range;
    // A range that the column cannot express is reported, but the copy goes on; an empty range
    // leaves the field's include list as it was.
    if (c->getRangeStr(range) != 0)
        nodeError(at, FORMC_ERR_RANGE, c->name.get());
    else if (!range.empty())
        field->include = Ident(range.c_str());
    if (sameText(v.shift, "UP"))
        field->flags |= SF_UPSHIFT;
    else if (sameText(v.shift, "DOWN"))
        field->flags |= SF_DOWNSHIFT;
    if (v.flags & ColVal::FLAG_AUTONEXT)
        field->flags |= SF_AUTONEXT;
    if (v.flags & ColVal::FLAG_VERIFY)
        field->flags |= SF_VERIFY;
    // With validateOnly, the field's attribute, format, type and NOENTRY/NOTNULL flags are left
    // untouched.
    if (validateOnly)
        return;
    if (v.attribute != 0x8000)
        field->attribute = static_cast<int16_t>(v.attribute);
    if (!v.format.isNull())
        field->format = v.format;
    field->type = columnType(c);
    if (c->type == SQL_SERIAL)
        field->flags |= SF_NOENTRY;
    if (c->flags & SQL_FLAG_NOT_NULL)
        field->flags |= SF_NOTNULL;
}

// No TYPE and CHAR both give FT_CHAR. TYPE LIKE takes the resolved column's type through
// columnType, so a SERIAL column yields FT_INTEGER.
int16_t FormBuild::fieldType(Node* optType) {
    switch (optType->kind) {
        case K::typeSmallint:
            return FT_SMALLINT;
        case K::typeInteger:
            return FT_INTEGER;
        case K::typeFloat:
        case K::typeReal:
            return FT_FLOAT;
        case K::typeSmallfloat:
            return FT_SMALLFLOAT;
        case K::typeDecimal:
            return FT_DECIMAL;
        case K::typeDate:
            return FT_DATE;
        case K::typeMoney:
            return FT_MONEY;
        case K::typeDatetime:
            return FT_DATETIME;
        case K::typeByte:
            return FT_BYTE;
        case K::typeText:
            return FT_TEXT;
        case K::typeVarchar:
            return FT_VARCHAR;
        case K::typeInterval:
            return FT_INTERVAL;
        case K::typeLike:
            return columnType(likeColumn(optType->first));
        default:  // no TYPE, CHAR
            return FT_CHAR;
    }
}

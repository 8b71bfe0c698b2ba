/*
 * Builds and queries the schema model. sdLoad reads the schema records into tables and columns,
 * whose constructors link them at the tail of their owner's list; it then fills each column's
 * ColVal from the ".val" and ".att" files. Each table is freed by its database's destructor and
 * each column by its table's. Lookups walk singly linked lists comparing Ident names, so each
 * costs the length of the list. getRangeStr turns a column's include text into the range text.
 */
#include "foundation/sqlschema.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/file.h"
#include "foundation/msg.h"
#include "foundation/record.h"

// Indexed by type code, so the static_assert keeps exactly one name per code; code 6 (SQL_SERIAL)
// is also named INTEGER.
static const char* const typeNames[] = {
    "CHAR",    "SMALLINT", "INTEGER",  "FLOAT",    "SMALLFLOAT", "DECIMAL",
    "INTEGER", "DATE",     "MONEY",    "SqlType9", "DATETIME",   "BYTE",
    "TEXT",    "VARCHAR",  "INTERVAL", "NCHAR",    "NVARCHAR",
};
static_assert(sizeof typeNames / sizeof typeNames[0] == SQL_TYPE_LAST + 1);

const char* sqlTypeName(int type) {
    return type >= 0 && type <= SQL_TYPE_LAST ? typeNames[type] : nullptr;
}

bool isTrue(const Ident& text) {
    const char* t = text.get();
    // Only the first character counts: "Yes" and "1" are true, and a null or empty text is false.
    return t != nullptr && (t[0] == '1' || t[0] == 'Y' || t[0] == 'y');
}

// ---------------------------------------------------------------------------
// Lists

template <class T>
static T* lookup(T* list, const Ident& name) {
    // The first match wins, so a later entry with the same name is never found.
    for (T* p = list; p != nullptr; p = p->next)
        if (p->name == name)
            return p;
    return nullptr;
}

template <class T>
static void append(T*& list, T* item) {
    // Walking the link pointers treats an empty list and a tail alike.
    T** link = &list;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = item;
}

SqlDatabase* dbLookup(SqlDatabase* list, const Ident& name) { return lookup(list, name); }
SqlTable* taLookup(SqlTable* list, const Ident& name) { return lookup(list, name); }
SqlColumn* coLookup(SqlColumn* list, const Ident& name) { return lookup(list, name); }
void dbInsert(SqlDatabase*& list, SqlDatabase* db) { append(list, db); }
void taInsert(SqlTable*& list, SqlTable* table) { append(list, table); }
void coInsert(SqlColumn*& list, SqlColumn* column) { append(list, column); }

// ---------------------------------------------------------------------------
// Rows

SqlColumn::SqlColumn(SqlTable* table, const Ident& n, SqlType t, uint32_t len, uint16_t f)
    : name(n), type(t), length(len), flags(f) {
    // Columns keep the order of their schema records.
    coInsert(table->columns, this);
}

int SqlColumn::charLength() const {
    switch (type) {
        case SQL_CHAR:
        case SQL_NCHAR:
            return static_cast<int>(length);
        case SQL_VARCHAR:
        case SQL_NVARCHAR:
            // For example, a length word of 0x0A14 gives 20.
            return static_cast<int>(length & 0xFF);
        default:
            return 0;
    }
}

int SqlColumn::decLength() const {
    // A length word of 0x0F02 gives precision 15 and scale 2.
    return type == SQL_DECIMAL || type == SQL_MONEY ? static_cast<int>((length >> 8) & 0xFF) : 0;
}

int SqlColumn::decPrec() const {
    return type == SQL_DECIMAL || type == SQL_MONEY ? static_cast<int>(length & 0xFF) : 0;
}

// Appends an item's character, escaping the characters that separate items.
static void putItemChar(std::string& out, char c) {
    if (c == ':' || c == '|' || c == '\\')
        out += '\\';
    out += c;
}

static bool isWordChar(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '.'; }

// Tracing the include text `1 to 5, "a:b", NULL` gives "1:5|a\:b|", where NULL leaves the last
// item empty.
int SqlColumn::getRangeStr(std::string& out) const {
    out.clear();
    const char* p = attr.include.get();
    if (p == nullptr)
        return 0;
    bool afterValue = false;  // TO needs a value before it
    bool sawNull = false;
    while (*p != '\0') {
        char c = *p;
        if (c == ' ' || c == '\t') {
            p++;
        } else if (c == '"') {
            // Quoted text is copied with its separators escaped; a missing closing quote ends the
            // item at the end of the text.
            for (p++; *p != '\0' && *p != '"'; p++)
                putItemChar(out, *p);
            if (*p == '"')
                p++;
            afterValue = true;
        } else if (c == ',') {
            out += '|';
            p++;
            afterValue = false;
        } else if (c == 'T' || c == 't') {
            // A "T" or "t" is taken as TO: it must follow a value, consumes two characters and
            // emits ":".
            if ((p[1] != 'O' && p[1] != 'o') || !afterValue)
                return SQL_ERR_RANGE;
            out += ':';
            p += 2;
            afterValue = false;
        } else if (isWordChar(c)) {
            const char* start = p;
            while (isWordChar(*p))
                p++;
            size_t n = static_cast<size_t>(p - start);
            // NULL, matched in any case as a whole four-letter word, adds nothing, so it becomes
            // the empty item between its separators.
            if (n == 4 && strncasecmp(start, "NULL", 4) == 0) {
                sawNull = true;
                continue;
            }
            out.append(start, n);
            afterValue = true;
        } else {
            return SQL_ERR_RANGE;
        }
    }
    // A list of NULL alone still admits NULL: one empty item on each side.
    if (out.empty() && sawNull)
        out = "|";
    return 0;
}

SqlTable::SqlTable(SqlDatabase* db, const Ident& n) : name(n) {
    // The database's tail pointer makes each append constant; only the first table goes through
    // taInsert.
    if (db->tail != nullptr)
        db->tail->next = this;
    else
        taInsert(db->tables, this);
    db->tail = this;
}

SqlTable::~SqlTable() {
    while (columns != nullptr) {
        SqlColumn* c = columns;
        columns = c->next;
        delete c;
    }
}

// ---------------------------------------------------------------------------
// Reading

SqlDatabase::SqlDatabase(const Ident& n) : name(n) {}

SqlDatabase::SqlDatabase(const Ident& n, const char* schemaFile) : name(n) {
    // Result 0 keeps the loaded model. A bad type code is reported with table.column and the type
    // word; every other result, including an unopenable file, reaches msgInternalError.
    switch (sdLoad(schemaFile)) {
        case 0:
            break;
        case LOAD_BAD_TYPE:
            msgError(ERR_BAD_TYPE, schemaFile, (badTable + "." + badColumn).c_str(), badType);
        default:
            msgInternalError("u_dtbase", 186);
    }
}

SqlDatabase::~SqlDatabase() {
    while (tables != nullptr) {
        SqlTable* t = tables;
        tables = t->next;
        delete t;
    }
}

// The column of a table and column name, or null.
static SqlColumn* findColumn(SqlDatabase& db, const UniStr& table, const UniStr& column) {
    SqlTable* t = taLookup(db.tables, Ident(table.get()));
    return t != nullptr ? coLookup(t->columns, Ident(column.get())) : nullptr;
}

static void readValues(SqlDatabase& db, FILE* f) {
    UniStr table, column, attrName, value;
    int r;
    // Lines that are too long, unknown tables or columns and empty attribute names are skipped.
    // Reading goes on, unlike in the schema file.
    while ((r = xread(f, "UUUS", &table, &column, &attrName, &value)) != 0) {
        SqlColumn* c = r > 0 ? findColumn(db, table, column) : nullptr;
        const char* a = attrName.get();
        if (c == nullptr || a == nullptr)
            continue;
        ColVal& v = c->attr;
        Ident text(value.get());
        if (strcmp(a, "DEFAULT") == 0) {
            v.defaultValue = text;
        } else if (strcmp(a, "COMMENTS") == 0) {
            v.comments = text;
        } else if (strcmp(a, "SHIFT") == 0) {
            v.shift = text;
        } else if (strcmp(a, "PICTURE") == 0) {
            v.picture = text;
        } else if (strcmp(a, "INCLUDE") == 0) {
            // Repeated INCLUDE records are joined with " ," so getRangeStr reads them as one list:
            // "1 to 5" then "9" gives "1 to 5 ,9".
            if (v.include.isNull())
                v.include = text;
            else
                v.include =
                    Ident((std::string(v.include.get()) + " ," + (text.isNull() ? "" : text.get()))
                              .c_str());
        } else if (strcmp(a, "AUTONEXT") == 0 || strcmp(a, "VERIFY") == 0) {
            uint8_t bit = a[0] == 'A' ? ColVal::FLAG_AUTONEXT : ColVal::FLAG_VERIFY;
            // Only the exact text "YES" sets the flag; anything else, "Y" included, clears it, and
            // the last record wins.
            bool yes = !text.isNull() && strcmp(text.get(), "YES") == 0;
            v.flags = static_cast<uint8_t>(yes ? v.flags | bit : v.flags & ~bit);
        }
    }
}

static void readAttributes(SqlDatabase& db, FILE* f) {
    UniStr table, column, yes1, yes2, yes3, unused1, format, unused2;
    int32_t unusedNumber = 0, attribute = 0;
    int r;
    while ((r = xread(f, "UUddUUUUSU", &table, &column, &unusedNumber, &attribute, &yes1, &yes2,
                      &yes3, &unused1, &format, &unused2)) != 0) {
        SqlColumn* c = r > 0 ? findColumn(db, table, column) : nullptr;
        if (c == nullptr)
            continue;
        // The yes/no texts add bits to the low 16 bits of the word. Attribute 3 with yes1 "Y" and
        // yes3 "1" gives 0x001B.
        uint16_t word = static_cast<uint16_t>(attribute);
        if (isTrue(Ident(yes1.get())))
            word |= 0x10;
        if (isTrue(Ident(yes2.get())))
            word |= 0x20;
        if (isTrue(Ident(yes3.get())))
            word |= 0x08;
        c->attr.attribute = word;
        c->attr.format = Ident(format.get());
    }
}

int SqlDatabase::sdLoad(const char* schemaFile) {
    // A null path counts as a file that cannot be opened.
    FILE* f = schemaFile != nullptr ? fopen(schemaFile, "r") : nullptr;
    if (f == nullptr)
        return LOAD_CANNOT_OPEN;
    UniStr table, column, previous;
    int32_t typeWord = 0, length = 0;
    SqlTable* current = nullptr;
    int r, result = 0;
    while ((r = xread(f, "UUdd", &table, &column, &typeWord, &length)) != 0) {
        if (r < 0) {
            result = LOAD_BAD_LINE;
            break;
        }
        // The low byte is the type code and the high byte is kept as flags: 0x0102 is INTEGER with
        // SQL_FLAG_NOT_NULL.
        if ((typeWord & 0xFF) > SQL_TYPE_LAST) {
            badTable = table.get() != nullptr ? table.get() : "";
            badColumn = column.get() != nullptr ? column.get() : "";
            badType = typeWord;
            result = LOAD_BAD_TYPE;
            break;
        }
        // A new table starts whenever the table name differs from the previous record's.
        if (current == nullptr || !(table == previous)) {
            current = new SqlTable(this, Ident(table.get()));
            previous = table;
        }
        new SqlColumn(current, Ident(column.get()), static_cast<SqlType>(typeWord & 0xFF),
                      static_cast<uint32_t>(length), static_cast<uint16_t>(typeWord & 0xFF00));
    }
    fclose(f);
    // On an error, the tables and columns read so far stay in the model.
    if (result != 0)
        return result;
    std::string base = schemaFile;
    for (const char* ext : {".val", ".att"}) {
        const char* name = File::alterExt(base.c_str(), ext);
        FILE* a = name != nullptr ? fopen(name, "r") : nullptr;
        // Both attribute files are optional; a missing one is skipped without an error.
        if (a == nullptr)
            continue;
        if (ext[1] == 'v')
            readValues(*this, a);
        else
            readAttributes(*this, a);
        fclose(a);
    }
    return 0;
}

#include "tools/formc/build.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "forms/formfile.h"
#include "foundation/file.h"
#include "tools/formc/formc.h"

using K = NodeKind;

namespace {

// Most occurrences of one tag and most lines of one screen that the
// compiled form file can carry.
constexpr int MAX_ENTRIES = 65535;
constexpr int MAX_SCREEN_LINES = 32767;

// The number of an integer token, kept within 0..32767 (positions, widths
// and sizes of a screen).
int smallNumber(const Node* n) {
    const char* t = n != nullptr ? n->text() : nullptr;
    if (t == nullptr)
        return 0;
    long v = strtol(t, nullptr, 10);
    return v < 0 ? 0 : v > 32767 ? 32767 : static_cast<int>(v);
}

const char* textOf(const Node* n) {
    const char* t = n != nullptr ? n->text() : nullptr;
    return t != nullptr ? t : "";
}

// An include item: ":", "|" and "\" would separate or escape, so they are
// escaped themselves.
void putItem(std::string& out, const char* text) {
    for (const char* p = text; *p != '\0'; p++) {
        if (*p == ':' || *p == '|' || *p == '\\')
            out += '\\';
        out += *p;
    }
}

std::string includeText(const Node* valueL) {
    std::string out;
    int i = 0;
    for (const Node* item = valueL->first; item != nullptr; item = item->next, i++) {
        if (i > 0)
            out += '|';
        if (item->kind == K::includeNull) {
            out += '|';
        } else if (item->kind == K::range) {
            putItem(out, textOf(item->child(0)));
            out += ':';
            putItem(out, textOf(item->child(1)));
        } else {
            putItem(out, textOf(item));
        }
    }
    return out;
}

int colorValue(const Node* n) {
    switch (n->kind) {
        case K::dmWhite:
            return 0;
        case K::dmYellow:
            return 1;
        case K::dmMagenta:
            return 2;
        case K::dmRed:
            return 3;
        case K::dmCyan:
            return 4;
        case K::dmGreen:
            return 5;
        case K::dmBlue:
            return 6;
        case K::dmBlack:
            return 7;
        case K::dmBlink:
            return ATTR_BLINK;
        case K::dmReverse:
            return ATTR_REVERSE;
        case K::dmUnderline:
            return ATTR_UNDERLINE;
        case K::dmColorNum:
            // Only the display bits: a number may not make the field
            // invisible or "unset".
            return smallNumber(n->first) & 0xFF;
        default:
            return 0;
    }
}

int colorList(const Node* colorL) {
    int v = 0;
    for (const Node* c = colorL->first; c != nullptr; c = c->next)
        v |= colorValue(c);
    return v;
}

// The condition in postfix code; in a "%s" text every "%" is doubled, so
// that the text cannot be taken for the next code.
void condCode(const Node* n, std::string& out) {
    static const struct {
        K kind;
        const char* code;
    } binary[] = {
        {K::condAnd, "%&"}, {K::condOr, "%|"},     {K::relEq, "%="}, {K::relLt, "%<"},
        {K::relLe, "%l"},   {K::relGt, "%>"},      {K::relGe, "%g"}, {K::relNe, "%!"},
        {K::matches, "%m"}, {K::notMatches, "%M"},
    };
    for (const auto& b : binary) {
        if (n->kind == b.kind) {
            condCode(n->child(0), out);
            condCode(n->child(1), out);
            out += b.code;
            return;
        }
    }
    switch (n->kind) {
        case K::primChar:
            out += "%s";
            for (const char* p = textOf(n->first); *p != '\0'; p++) {
                if (*p == '%')
                    out += '%';
                out += *p;
            }
            break;
        case K::primInt:
            out += "%d";
            out += textOf(n->first);
            break;
        case K::primIdent:
            out += "%V";
            break;
        case K::primIdentIsNull:
            out += "%V%n";
            break;
        case K::primIdentIsNotNull:
            out += "%V%N";
            break;
        case K::primToday:
            out += "%t";
            break;
        default:
            break;
    }
}

// An option value: "^" separates items and "\" escapes, so both are
// escaped.
std::string optionValue(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; p++) {
        if (*p == '^' || *p == '\\')
            out += '\\';
        out += *p;
    }
    return out;
}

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

bool sameText(const Ident& a, const char* b) { return !a.isNull() && strcasecmp(a.get(), b) == 0; }

}  // namespace

FormBuild::FormBuild(Form& f, const char* schemaPath) : form(f), dbPath(schemaPath) {}

void FormBuild::stop(const Node* at, int number, MsgArg a1, MsgArg a2) {
    nodeError(at, number, a1, a2);
    throw FormcStop{1, 0, {}};
}

void FormBuild::children(Node* node) {
    for (Node* c = node->first; c != nullptr; c = c->next)
        build(c);
}

void FormBuild::build(Node* node) {
    if (node == nullptr || node->isToken)
        return;
    switch (node->kind) {
        case K::root:
            build(node->first);
            return;
        case K::database:
            database(node);
            return;
        case K::alias:
            alias(node);
            return;
        case K::screen:
            screenSection(node);
            return;
        case K::title:
            if (screen != nullptr)
                screen->title = Ident(textOf(node->first));
            return;
        case K::screenContL:
            screenLines(node);
            return;
        case K::delimiters: {
            // Any text is kept as written (the terminal draws the first two
            // characters around each field, none when there are fewer); only
            // one that the header record of the compiled form cannot hold is
            // refused.
            const char* d = textOf(node->first);
            if (!foDelimitersFit(d))
                nodeError(node, FORMC_ERR_TOO_LONG, "the DELIMITERS text");
            else
                form.delimiters = Ident(d);
            return;
        }
        case K::keyLabel: {
            int code = formKeyCode(textOf(node->child(0)));
            if (code != 0)
                new KeyLabel(form.keyLabels, code, Ident(textOf(node->child(1))));
            return;
        }
        case K::screenRecord:
        case K::screenArray:
            screenRecord(node);
            return;
        case K::screenFieldColumn:
        case K::screenFieldTable:
        case K::screenFieldThru:
            member(node);
            return;
        case K::screenFieldAttr:
            screenFieldAttr(node);
            return;
        case K::formFieldAttr:
            formFieldAttr(node);
            return;
        case K::formonlyFieldAttr:
            formonlyFieldAttr(node);
            return;
        case K::displayonlyFieldAttr:
            displayonlyFieldAttr(node);
            return;
        case K::notNull:
            if (field != nullptr)
                field->flags |= SF_NOTNULL;
            return;
        default:
            if (static_cast<int>(node->kind) >= static_cast<int>(K::attrAutonext) &&
                static_cast<int>(node->kind) <= static_cast<int>(K::attrZerofill)) {
                attribute(node);
                return;
            }
            children(node);
    }
}

// ---------------------------------------------------------------------------
// Sections

void FormBuild::database(Node* node) {
    const char* name = textOf(node->first);
    const char* schemaName = File::alterExt(name, ".sch");
    const char* found = schemaName != nullptr ? File::search(schemaName, dbPath) : nullptr;
    if (found == nullptr)
        stop(node, FORMC_ERR_NO_DATABASE, name);
    schema = std::make_unique<SqlDatabase>(Ident(name), found);
    if (schema->tables == nullptr)
        stop(node, FORMC_ERR_NO_TABLES, name, name);
}

void FormBuild::alias(Node* node) {
    Ident name(textOf(node->first));
    if (listFind(form.records, name) == nullptr)
        new ScreenRecord(form.records, name);
    // The table after "=" is where the alias's columns are found.
    int n = node->childCount();
    aliasTable[name.get()] = Ident(n > 1 ? textOf(node->child(n - 1)) : name.get());
}

void FormBuild::screenSection(Node* node) {
    Screen* s = new Screen;
    s->index = form.screenCount;
    Screen** link = &form.screens;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = s;
    form.screenCount++;
    screen = s;
    children(node);
}

void FormBuild::screenLines(Node* node) {
    if (screen == nullptr)
        return;
    int count = node->childCount();
    if (count > MAX_SCREEN_LINES) {
        nodeError(node, FORMC_ERR_TOO_LONG, "the screen");
        return;
    }
    screen->lines.clear();
    int i = 0;
    for (Node* line = node->first; line != nullptr; line = line->next, i++)
        screen->lines.push_back(scanScreenLine(textOf(line), i, screen->index, line));
    if (count > form.lines)
        form.lines = static_cast<int16_t>(count);
}

std::string FormBuild::scanScreenLine(const std::string& text, int line, int screenIndex,
                                      const Node* at) {
    std::string out;
    bool graphics = false;
    bool inField = false;
    bool naming = false;
    int open = 0;  // column of the delimiter that opened the field
    std::string name;
    auto close = [&](int width) {
        if (name.empty())
            nodeError(at, FORMC_ERR_NO_TAG_NAME, open + 1);
        else
            addEntry(Ident(name.c_str()), open + 1, width, line, screenIndex, at);
        name.clear();
    };
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        int col = static_cast<int>(out.size());
        if (c == '\t') {
            out.append(static_cast<size_t>(8 - col % 8), ' ');
            continue;
        }
        bool escaped = false;
        if (c == '\\' && i + 1 < text.size()) {
            if (text[i + 1] == 'g') {
                graphics = !graphics;
                i++;
                continue;
            }
            c = text[++i];  // the next character is ordinary text
            escaped = true;
        }
        if (inField) {
            if (!escaped && (c == '|' || c == ']' || c == ')')) {
                close(c == ')' ? 0 : col - open - 1);
                inField = c == '|';
                naming = inField;
                open = col;
            } else if (naming && (isalnum(static_cast<unsigned char>(c)) || c == '_')) {
                name += static_cast<char>(tolower(static_cast<unsigned char>(c)));
            } else if (naming && name.empty() && c == ' ') {
                // blanks before the tag: the tag is the first word inside
            } else {
                naming = false;
            }
            out += ' ';
            continue;
        }
        if (c == '[' && !escaped) {
            inField = naming = true;
            open = col;
            out += ' ';
            continue;
        }
        if (graphics && !escaped) {
            static const char pieces[] = "pqdb-|";
            const char* piece = strchr(pieces, c);
            if (piece != nullptr && c != '\0')
                c = static_cast<char>(piece - pieces + 1);
            else if (c >= 'a' && c <= 'z')
                c = ' ';
        }
        out += c;
    }
    // Blanks at the end of a line show nothing: a line longer than the file
    // can hold loses them (shorter lines are stored as they are).
    if (out.size() > static_cast<size_t>(FORM_FILE_LINE_MAX)) {
        size_t shown = out.find_last_not_of(' ');
        out.resize(shown == std::string::npos ? 0 : shown + 1);
    }
    if (out.size() > static_cast<size_t>(FORM_FILE_LINE_MAX))
        nodeError(at, FORMC_ERR_LINE_LONG, FORM_FILE_LINE_MAX);
    size_t width = out.size() > 0xFFFF ? 0xFFFF : out.size();
    if (width > foWidestLine)
        foWidestLine = static_cast<uint16_t>(width);
    return out;
}

void FormBuild::addEntry(const Ident& name, int column, int width, int line, int screenIndex,
                         const Node* at) {
    auto it = fieldsByName.find(name.get());
    if (it == fieldsByName.end()) {
        ScreenField* sf = new ScreenField(name, line, column, width);
        (screenFieldsTail != nullptr ? screenFieldsTail->next : form.screenFields) = sf;
        screenFieldsTail = sf;
        sf->screen = static_cast<int16_t>(screenIndex);
        fieldsByName.emplace(name.get(), sf);
        sf->addEntry(column, line, width);
        return;
    }
    ScreenField* sf = it->second;
    if (sf->screen != screenIndex) {
        nodeError(at, FORMC_ERR_TAG_SCREENS, name.get());
        return;
    }
    if (sf->entryCount() >= MAX_ENTRIES) {
        nodeError(at, FORMC_ERR_TOO_LONG, (std::string("field ") + name.get()).c_str());
        return;
    }
    // The steps of the file are unsigned: later occurrences must lie to the
    // right of or below the first.
    if (sf->entryCount() == 1) {
        if (column < sf->column) {
            nodeError(at, FORMC_ERR_ENTRY_ORDER, name.get());
            return;
        }
        sf->columnStep = static_cast<uint16_t>(column - sf->column);
    }
    if (sf->lineStep == 0)
        sf->lineStep = static_cast<uint16_t>(line - sf->line);
    if (line == sf->line)
        sf->perLine++;
    sf->addEntry(column, line, width);
}

// ---------------------------------------------------------------------------
// Screen records of INSTRUCTIONS

void FormBuild::screenRecord(Node* node) {
    Ident name(textOf(node->first));
    if (listFind(form.records, name) != nullptr) {
        nodeError(node, FORMC_ERR_RECORD_TWICE, name.get());
        return;
    }
    record = new ScreenRecord(form.records, name);
    dimension = node->kind == K::screenArray ? smallNumber(node->child(1)) : 0;
    record->rows = static_cast<int16_t>(dimension);
    arrayRowsReported = false;
    children(node);
    record = nullptr;
}

ScreenRecord* FormBuild::formonlyRecord() {
    ScreenRecord* r = listFind(form.records, formonly);
    return r != nullptr ? r : new ScreenRecord(form.records, formonly);
}

// The record of a table alias node (FORMONLY: the "formonly" record, made
// when missing); an alias without its record ends the compilation.
ScreenRecord* FormBuild::aliasRecord(Node* tableAlias) {
    if (tableAlias->kind == K::tableFormonly)
        return formonlyRecord();
    Ident name(textOf(tableAlias->first));
    if (name == formonly)
        return formonlyRecord();
    ScreenRecord* r = listFind(form.records, name);
    if (r == nullptr) {
        nodeError(tableAlias, FORMC_ERR_NO_RECORD, name.get());
        throw FormcStop{-1, FORMC_ERR_NO_RECORD, name.get()};
    }
    return r;
}

// The field named by a column node: a form field, or a member of the
// alias's record (with forThru, the form field of the same name and screen
// field); null and error -2843 when there is none.
FormField* FormBuild::recordMember(Node* column, bool forThru) {
    if (column->kind == K::column1) {
        auto it = formFields.byName.find(Ident(textOf(column->first)).get());
        FormField* ff = it != formFields.byName.end() ? it->second : nullptr;
        if (ff == nullptr)
            nodeError(column, FORMC_ERR_NO_FIELD, textOf(column->first));
        return ff;
    }
    ScreenRecord* r = aliasRecord(column->child(0));
    Ident name(textOf(column->child(1)));
    FormField* m = findMember(r, name);
    if (m == nullptr) {
        nodeError(column, FORMC_ERR_NO_FIELD, name.get());
        return nullptr;
    }
    if (!forThru)
        return m;
    // THRU walks the form's own list.
    for (FormField* ff = form.formFields; ff != nullptr; ff = ff->next)
        if (ff->name == name && ff->screenField == m->screenField)
            return ff;
    nodeError(column, FORMC_ERR_NO_FIELD, name.get());
    return nullptr;
}

void FormBuild::member(Node* node) {
    switch (node->kind) {
        case K::screenFieldColumn: {
            FormField* ff = recordMember(node->first, false);
            if (ff != nullptr)
                addMember(ff->name, ff->screenField, node);
            break;
        }
        case K::screenFieldTable: {
            ScreenRecord* r = aliasRecord(node->first);
            for (FormField* m = r->members; m != nullptr; m = m->next)
                addMember(m->name, m->screenField, node);
            break;
        }
        default: {  // THRU: the form's fields from the first to the last
            FormField* from = recordMember(node->child(0), true);
            FormField* to = from != nullptr ? recordMember(node->child(1), true) : nullptr;
            if (from == nullptr || to == nullptr)
                break;
            FormField* end = from;
            while (end != nullptr && end != to)
                end = end->next;
            if (end == nullptr) {
                nodeError(node, FORMC_ERR_NO_FIELD, to->name.get());
                break;
            }
            for (FormField* ff = from;; ff = ff->next) {
                addMember(ff->name, ff->screenField, node);
                if (ff == to)
                    break;
            }
        }
    }
}

void FormBuild::addMember(const Ident& name, ScreenField* sf, const Node* at) {
    if (record == nullptr || sf == nullptr)
        return;
    FormField* m = new FormField(name);
    m->screenField = sf;
    m->screenRecord = record;
    addTo(record->members, members[record], m);
    int entries = sf->entryCount();
    if (record->rows == 0)
        record->rows = static_cast<int16_t>(entries);
    else if (record->rows != entries)
        record->rows = -1;
    if (dimension > 0 && record->rows == -1 && !arrayRowsReported) {
        nodeError(at, FORMC_ERR_ARRAY_ROWS, record->name.get());
        arrayRowsReported = true;
    }
}

// ---------------------------------------------------------------------------
// Fields of ATTRIBUTES

void FormBuild::screenFieldAttr(Node* node) {
    Ident tag(textOf(node->first));
    auto it = fieldsByName.find(tag.get());
    if (it == fieldsByName.end()) {
        nodeError(node, FORMC_ERR_NO_TAG, tag.get());
        return;
    }
    field = it->second;
    field->used = 1;
    colorCond.clear();
    build(node->child(1));
    field = nullptr;
}

void FormBuild::addTo(FormField*& list, Members& index, FormField* item) {
    if (index.tail == nullptr)
        for (index.tail = list; index.tail != nullptr && index.tail->next != nullptr;)
            index.tail = index.tail->next;
    (index.tail != nullptr ? index.tail->next : list) = item;
    index.tail = item;
    index.byName.try_emplace(item->name.get(), item);
}

FormField* FormBuild::findMember(const ScreenRecord* record, const Ident& name) {
    auto r = members.find(record);
    if (r == members.end())
        return nullptr;
    auto it = r->second.byName.find(name.get());
    return it != r->second.byName.end() ? it->second : nullptr;
}

void FormBuild::appendFormField(const Ident& name, ScreenRecord* owner) {
    FormField* ff = new FormField(name);
    ff->screenField = field;
    addTo(form.formFields, formFields, ff);
    if (owner != nullptr) {
        FormField* m = new FormField(name);
        m->screenField = field;
        m->screenRecord = owner;
        addTo(owner->members, members[owner], m);
    }
}

FormBuild::Resolved FormBuild::resolveColumn(const Node* at, const char* alias, const char* column,
                                             bool needRecord) {
    Ident col(column);
    Resolved r;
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

void FormBuild::formFieldAttr(Node* node) {
    if (field == nullptr)
        return;
    Node* aliasNode = node->child(0);
    const char* alias = aliasNode->kind == K::optional ? nullptr : textOf(aliasNode);
    Ident column(textOf(node->child(1)));
    Resolved r = resolveColumn(node, alias, column.get(), true);
    if (findMember(r.record, column) == nullptr)
        appendFormField(column, r.record);
    copyColumn(r.column, node, false);
    for (Node* c = node->child(2); c != nullptr; c = c->next)
        build(c);
}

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

void FormBuild::formonlyFieldAttr(Node* node) {
    if (field == nullptr)
        return;
    ScreenRecord* r = formonlyRecord();
    Ident name(textOf(node->child(0)));
    if (findMember(r, name) != nullptr)
        return;
    field->type = fieldType(node->child(2));
    appendFormField(name, r);
    for (Node* c = node->child(1); c != nullptr; c = c->next)
        build(c);
}

void FormBuild::displayonlyFieldAttr(Node* node) {
    if (field == nullptr)
        return;
    field->type = fieldType(node->child(0));
    appendFormField(field->name, nullptr);
    for (Node* c = node->child(1); c != nullptr; c = c->next)
        build(c);
}

void FormBuild::attribute(Node* node) {
    if (field == nullptr)
        return;
    ScreenField& f = *field;
    switch (node->kind) {
        case K::attrAutonext:
            f.flags |= SF_AUTONEXT;
            break;
        case K::attrNoEntry:
            f.flags |= SF_NOENTRY;
            break;
        case K::attrRequired:
            f.flags |= SF_REQUIRED;
            break;
        case K::attrNotNull:
            f.flags |= SF_NOTNULL;
            break;
        case K::attrDownshift:
            f.flags |= SF_DOWNSHIFT;
            break;
        case K::attrUpshift:
            f.flags |= SF_UPSHIFT;
            break;
        case K::attrScroll:
            f.flags |= SF_SCROLL;
            break;
        case K::attrWordwrap:
            f.flags |= SF_WORDWRAP;
            break;
        case K::attrWordwrapCompress:
            f.flags |= SF_WORDWRAP | SF_COMPRESS;
            break;
        case K::attrRemoved:
            f.flags |= SF_REMOVED;
            break;
        case K::attrVerify:
            f.flags |= SF_VERIFY;
            break;
        case K::attrInvisible:
        case K::attrReverse:
            if (f.attribute == ATTR_UNSET)
                f.attribute = 0;
            f.attribute |= node->kind == K::attrInvisible ? ATTR_INVISIBLE : ATTR_REVERSE;
            break;
        case K::attrColor:
            if (f.attribute == ATTR_UNSET)
                f.attribute = 0;
            f.attribute =
                static_cast<int16_t>((f.attribute & ~ATTR_COLOR_MASK) | colorList(node->first));
            break;
        case K::attrColorCond:
            condCode(node->child(1), colorCond);
            colorCond += "%C" + std::to_string(colorList(node->child(0)));
            f.colorCond = Ident(colorCond.c_str());
            break;
        case K::attrComment:
            f.comment = Ident(textOf(node->first));
            break;
        case K::attrPicture:
            f.picture = Ident(textOf(node->first));
            break;
        case K::attrFormat:
            f.format = Ident(textOf(node->first));
            break;
        case K::attrProgram:
            f.program = Ident(textOf(node->first));
            break;
        case K::attrClass:
            f.className = Ident(textOf(node->first));
            break;
        case K::attrWidget:
            f.widget = Ident(textOf(node->first));
            break;
        case K::attrConfig:
            f.config = Ident(textOf(node->first));
            break;
        case K::attrDefault:
            f.defaultValue = Ident(textOf(node->first));
            break;
        case K::attrDefaultToday:
            f.defaultValue = Ident("TODAY");
            break;
        case K::attrDefaultCurrent:
            f.defaultValue = Ident("CURRENT");
            break;
        case K::attrInclude:
            f.include = Ident(includeText(node->first).c_str());
            break;
        case K::attrOptions:
            f.options = Ident(textOf(node->first));
            break;
        case K::attrOption: {
            std::string item =
                std::string(textOf(node->child(0))) + "=" + optionValue(textOf(node->child(1)));
            f.options = Ident(f.options.isNull() || *f.options.get() == '\0'
                                  ? item.c_str()
                                  : (std::string(f.options.get()) + "^" + item).c_str());
            break;
        }
        case K::attrKey: {
            int code = formKeyCode(textOf(node->child(0)));
            if (code != 0)
                new KeyLabel(f.keyLabels, code, Ident(textOf(node->child(1))));
            break;
        }
        case K::attrWidth:
            f.width = static_cast<uint16_t>(smallNumber(node->first));
            for (Entry& e : f.entries)
                e.width = static_cast<int16_t>(f.width);
            break;
        case K::attrX:
            f.column = static_cast<uint16_t>(smallNumber(node->first));
            for (Entry& e : f.entries)
                e.column = static_cast<int16_t>(f.column);
            break;
        case K::attrY: {
            f.line = static_cast<uint16_t>(smallNumber(node->first));
            int i = 0;
            for (Entry& e : f.entries)
                e.line = static_cast<int16_t>(f.line + i++);
            break;
        }
        case K::attrDisplayLike: {
            SqlColumn* c = likeColumn(node->first);
            if (c->attr.attribute != 0x8000)
                f.attribute = static_cast<int16_t>(c->attr.attribute);
            break;
        }
        case K::attrValidateLike:
            copyColumn(likeColumn(node->first), node, true);
            break;
        default:  // NOUPDATE, ZEROFILL, RIGHT, QUERYCLEAR
            break;
    }
}

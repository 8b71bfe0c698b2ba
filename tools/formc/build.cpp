/*
 * Drives the walk over the form's syntax tree and builds its opening sections. build sends each
 * node by kind to the handler of its section or attribute, and otherwise descends into its
 * children. The DATABASE section loads the schema that later column lookups use; aliases add
 * screen records and name their tables; each SCREEN section appends a screen that stays current
 * for its title and lines. Most errors are recorded and the walk goes on, while stop records one
 * and ends the walk by throwing FormcStop; smallNumber and textOf read token texts for the other
 * parts.
 */
#include "tools/formc/build.h"

#include <cstdlib>
#include <memory>

#include "forms/formfile.h"
#include "foundation/file.h"
#include "tools/formc/formc.h"
#include "tools/formc/nodetext.h"

// A missing node or text gives 0, and strtol's value is clamped to 0..32767 so it fits an int16_t;
// example: 40000 gives 32767 and -3 gives 0.
int smallNumber(const Node* n) {
    const char* t = n != nullptr ? n->text() : nullptr;
    if (t == nullptr)
        return 0;
    long v = strtol(t, nullptr, 10);
    return v < 0 ? 0 : v > 32767 ? 32767 : static_cast<int>(v);
}

// Never returns null: a missing node or text reads as an empty string.
const char* textOf(const Node* n) {
    const char* t = n != nullptr ? n->text() : nullptr;
    return t != nullptr ? t : "";
}

FormBuild::FormBuild(Form& f, const char* schemaPath) : form(f), dbPath(schemaPath) {}

void FormBuild::stop(const Node* at, int number, MsgArg a1, MsgArg a2) {
    nodeError(at, number, a1, a2);
    // Status 1 with no extra message, because nodeError has already recorded the error itself.
    throw FormcStop{1, 0, {}};
}

void FormBuild::children(Node* node) {
    for (Node* c = node->first; c != nullptr; c = c->next)
        build(c);
}

void FormBuild::build(Node* node) {
    // Tokens carry no structure to build, so only inner nodes are dispatched.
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
        case K::keyLabel:
            formKeyLabel(form.keyLabels, node);
            return;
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
            // Every kind from K::attrAutonext to K::attrZerofill is treated as an attribute, so
            // new attribute kinds must stay inside that range of the enum.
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
    // The schema file is the database name with the .sch extension, searched along dbPath. Not
    // finding it, or finding no tables in it, ends the compilation.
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
    // A record is made only for a new name; a repeated alias reuses the record, but its table is
    // set again.
    if (listFind(form.records, name) == nullptr)
        new ScreenRecord(form.records, name);
    // The table after "=" is where the alias's columns are found.
    int n = node->childCount();
    // Example: an alias a with the table orders maps a to orders, while an alias given alone maps
    // to its own name.
    aliasTable[name.get()] = Ident(n > 1 ? textOf(node->child(n - 1)) : name.get());
}

void FormBuild::screenSection(Node* node) {
    Screen* s = new Screen;
    // The index is the count before this screen, so screens are numbered from 0 in the order
    // written; the new screen is linked at the tail of the list.
    s->index = form.screenCount;
    Screen** link = &form.screens;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = s;
    form.screenCount++;
    screen = s;
    children(node);
}

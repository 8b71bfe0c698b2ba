// Screen records: those of the INSTRUCTIONS section with their members
// (a column, a whole table, or a THRU range of the form's fields), and the
// records and member lists that the fields of ATTRIBUTES fill.
#include <string>

#include "tools/formc/build.h"
#include "tools/formc/formc.h"
#include "tools/formc/nodetext.h"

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
    newMember(record, name, sf);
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
    if (owner != nullptr)
        newMember(owner, name, field);
}

void FormBuild::newMember(ScreenRecord* owner, const Ident& name, ScreenField* sf) {
    FormField* m = new FormField(name);
    m->screenField = sf;
    m->screenRecord = owner;
    addTo(owner->members, members[owner], m);
}

/*
 * Tests for the in-memory form model. Two helpers build screen fields, each with its entries, and
 * form fields linked into the form's lists; the tests then check lookups by plain and dotted
 * names, reading a field's options, the layout of screen records, clearing and deleting, and the
 * defaults of a new field. Objects are created with new and linked into lists owned by the form,
 * so deleting the form frees them.
 */
#include <gtest/gtest.h>

#include <string>

#include "forms/form.h"

namespace {

// A screen field with entries at the given (column, line) places.
ScreenField* fieldAt(Form& f, const char* name, int width,
                     std::initializer_list<std::pair<int, int>> places) {
    // The places are (column, line) pairs, but the constructor takes the line first. The first
    // place gives the field its own position, and it is also added as an entry like every other
    // place.
    auto first = *places.begin();
    ScreenField* sf =
        new ScreenField(f.screenFields, Ident(name), first.second, first.first, width);
    for (auto [c, l] : places)
        sf->addEntry(c, l, width);
    return sf;
}

// The form field points at its screen field and at the record it belongs to, or null when it sits
// in the form's own list.
FormField* addField(FormField*& list, const char* name, ScreenField* sf,
                    ScreenRecord* r = nullptr) {
    FormField* ff = new FormField(Ident(name));
    ff->screenField = sf;
    ff->screenRecord = r;
    listAppend(list, ff);
    return ff;
}

TEST(FormModel, LookupsByPlainAndDottedNames) {
    Form f(Ident("f"));
    ScreenField* a = fieldAt(f, "a", 5, {{1, 0}});
    ScreenField* b = fieldAt(f, "b", 5, {{8, 0}});
    addField(f.formFields, "a", a);
    ScreenRecord* r = new ScreenRecord(f.records, Ident("r"));
    addField(r->members, "b", b, r);

    FormField* out = nullptr;
    EXPECT_EQ(f.lookupFF(out, Ident("a")), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->screenField, a);
    // A successful lookup marks the screen field as used.
    EXPECT_EQ(a->used, 1);
    EXPECT_EQ(f.lookupFF(out, Ident("r.b")), 0);
    EXPECT_EQ(out->screenField, b);
    EXPECT_EQ(b->used, 1);
    // "x.b" names no record, "r.zz" names no member of r, and "zz" exists nowhere. "b" lives only
    // inside r, so a plain name does not find it. out starts non-null so the test proves a failed
    // lookup clears it, and lookupFFName keeps the name that failed.
    for (const char* missing : {"x.b", "r.zz", "zz", "b"}) {
        out = r->members;
        EXPECT_EQ(f.lookupFF(out, Ident(missing)), FORM_ERR_NO_FIELD) << missing;
        EXPECT_EQ(out, nullptr) << missing;
        EXPECT_STREQ(lookupFFName(), missing);
    }
    ScreenRecord* rec = nullptr;
    EXPECT_EQ(f.lookupSR(rec, Ident("r")), 0);
    EXPECT_EQ(rec, r);
    EXPECT_EQ(f.lookupSR(rec, Ident("s")), FORM_ERR_NO_RECORD);
    EXPECT_EQ(rec, nullptr);
}

TEST(FormModel, FieldOptions) {
    Form f(Ident("f"));
    ScreenField* sf = fieldAt(f, "tag", 12, {{3, 7}});
    FormField* ff = addField(f.formFields, "name1", sf);
    // Options are separated by ^, and a backslash escapes ^ or itself. "-nolist" has no = and so
    // is never returned. "d=" gives an empty value.
    sf->options = Ident("a=1^b=2^c=x\\^y\\\\z^-nolist^d=");
    struct Case {
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"b", "2"}, {"a", "1"}, {"c", "x^y\\z"},  {"d", ""},         {"e", nullptr},
        {"x", "3"}, {"y", "7"}, {"length", "12"}, {"name", "name1"}, {"-nolist", nullptr},
    };
    for (const Case& c : cases) {
        const char* v = ffGetOption(ff, c.name);
        if (c.value == nullptr) {
            EXPECT_EQ(v, nullptr) << c.name;
        } else {
            ASSERT_NE(v, nullptr) << c.name;
            EXPECT_STREQ(v, c.value) << c.name;
        }
    }
    // With no options text, the values taken from the field still answer, but b is gone.
    sf->options = Ident();
    EXPECT_STREQ(ffGetOption(ff, "x"), "3");
    EXPECT_EQ(ffGetOption(ff, "b"), nullptr);
}

TEST(FormModel, ArrayLayout) {
    Form f(Ident("f"));
    ScreenField* a = fieldAt(f, "a", 4, {{2, 3}, {2, 4}, {2, 5}});
    a->lineStep = 1;
    ScreenField* b = fieldAt(f, "b", 6, {{10, 3}, {10, 4}, {10, 5}});
    b->lineStep = 1;
    ScreenField* c = fieldAt(f, "c", 3, {{1, 1}, {1, 3}});
    c->lineStep = 2;

    ScreenRecord* vertical = new ScreenRecord(f.records, Ident("v"));
    vertical->rows = 3;
    addField(vertical->members, "a", a, vertical);
    addField(vertical->members, "b", b, vertical);
    srLayout(vertical);
    EXPECT_EQ(vertical->verticalList, 1);
    EXPECT_EQ(vertical->column, 2);
    EXPECT_EQ(vertical->line, 3);
    // Width runs from a's column 2 to the end of b: 10 + 6 - 2 + 1 = 15. Height is the record's 3
    // rows.
    EXPECT_EQ(vertical->width, 10 + 6 - 2 + 1);
    EXPECT_EQ(vertical->height, 3);
    EXPECT_EQ(a->arrayCount, 1);

    ScreenRecord* apart = new ScreenRecord(f.records, Ident("p"));
    apart->rows = 2;
    addField(apart->members, "c", c, apart);
    srLayout(apart);
    EXPECT_EQ(apart->verticalList, 0);  // two lines apart
    EXPECT_EQ(apart->height, 3);

    ScreenRecord* plain = new ScreenRecord(f.records, Ident("one"));
    addField(plain->members, "a", a, plain);
    // rows is left at its default here, and a's arrayCount stays 1.
    srLayout(plain);  // rows 1: nothing
    EXPECT_EQ(plain->width, 0);
    EXPECT_EQ(plain->height, 0);
    EXPECT_EQ(a->arrayCount, 1);
}

TEST(FormModel, ClearingAndDestroying) {
    uint32_t before = Form::cDelete;
    uint32_t fieldsBefore = ScreenField::cDelete;
    Form* head = new Form(Ident("one"));
    head->next = new Form(Ident("two"));
    head->next->next = new Form(Ident("three"));
    ScreenField* sf = fieldAt(*head->next, "x", 2, {{0, 0}, {0, 1}});
    sf->entries[1].text = "abc";
    sf->entries[1].attribute = 5;
    sf->entries[1].enabled = 1;
    sf->currentEntry = 1;
    // Clearing resets each entry's text, attribute and enabled flag and drops the current entry,
    // but keeps the owner link.
    sf->sfClear();
    EXPECT_STREQ(sf->entries[1].text.text, "");
    EXPECT_EQ(sf->entries[1].attribute, ATTR_UNSET);
    EXPECT_EQ(sf->entries[1].enabled, 0);
    EXPECT_EQ(sf->currentEntry, -1);
    EXPECT_EQ(sf->entries[0].owner, sf);
    delete head;  // the forms after it go too
    // The counters are compared as differences because they are global across tests.
    EXPECT_EQ(Form::cDelete - before, 3u);
    EXPECT_EQ(ScreenField::cDelete - fieldsBefore, 1u);
}

TEST(FormModel, NewFieldDefaults) {
    ScreenField* list = nullptr;
    ScreenField sf(list, Ident("t"), 4, 6, 9);
    // The constructor links the new field at the head of the list it is given.
    EXPECT_EQ(list, &sf);
    EXPECT_EQ(sf.width, 9);
    EXPECT_EQ(sf.displayWidth, 9);
    EXPECT_EQ(sf.currentEntry, -1);
    EXPECT_EQ(sf.perLine, 1);
    EXPECT_EQ(sf.attribute, ATTR_UNSET);
    EXPECT_STREQ(sf.widget.get(), "Entry");
    EXPECT_EQ(sf.entryCount(), 0);
    list = nullptr;  // not destroyed through the list
}

}  // namespace

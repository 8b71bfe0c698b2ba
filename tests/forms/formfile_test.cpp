/*
 * Tests reading and writing compiled form files in a line-based text format whose records are
 * ^-separated. A hand-written file is loaded with foLoad and checked value by value, saved with
 * foSave and compared byte for byte, then varied to show how damaged input is refused and how
 * overlong data is refused by the writer; each failure gives a code and an item name through
 * foErrorItem. Every test works in its own temporary directory, and the global foWidestLine is
 * reset first because saving reads it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/formfile.h"
#include "tests/lib/child.h"

namespace {

// A compiled form written by hand from the file format: two screens (the
// first with a box drawn in graphics codes), two fields, two form fields,
// a screen array and two form-wide key labels.
const std::string boxTop = "\x01\x05\x05\x05\x02";
const std::string boxSide = "\x06   \x06";
const std::string boxBottom = "\x04\x05\x05\x05\x03";
// The header line gives lines, columns, screen count and delimiters. Each screen gives its line
// count and an optional title, then its lines. In a field record, the count after "cfg" gives how
// many label lines follow the entry lines, and the seventh value gives the number of entries: two
// for f1, one for f2.
const std::string handMade =
    "0.994\n"
    "3^20^2^<>\n"
    "3^First\n" +
    boxTop + "\n" + boxSide + "\n" + boxBottom +
    "\n"
    "1^\n"
    " Name       [    ]\n"
    "screenFields 2\n"
    "f1^1^1^1^0^3^2^1^0^1^1057^16^7^2^pic^com^def^1:5|A\\\\|b||^fmt^prog^Entry^cls^cfg^2^"
    "%V%d10%>%C11^a=1\\^b=x\\\\\\^y\n"
    "1^1^3\n"
    "1^2^3\n"
    "3000^help\n"
    "3001^two\n"
    "f2^2^0^12^1^4^1^0^0^1^-32768^-32768^0^0^^^^^^^^^^0^^\n"
    "12^0^4\n"
    "formFields 2\n"
    "x^f1\n"
    "y^f2\n"
    "screenRecords 1\n"
    "sa^2^0^1^2^1^1^15^2\n"
    "x^f1\n"
    "y^f2\n"
    "keyLabels 2\n"
    "3002^a\n"
    "3003^b\n";

// The same with every list of key labels in the opposite order.
std::string labelsReversed(std::string text) {
    // b must follow a directly; both are then replaced by b followed by a. ASSERT works inside the
    // lambda because it returns void.
    auto swap = [&](const std::string& a, const std::string& b) {
        size_t pa = text.find(a), pb = text.find(b);
        ASSERT_NE(pa, std::string::npos);
        ASSERT_EQ(pa + a.size(), pb);
        text.replace(pa, a.size() + b.size(), b + a);
    };
    // The per-field labels of f1 and the form-wide labels are each swapped, because loading pushes
    // labels on the front.
    swap("3000^help\n", "3001^two\n");
    swap("3002^a\n", "3003^b\n");
    return text;
}

class FormFile : public ::testing::Test {
protected:
    std::string dir = makeTempDir("formfile");
    std::string path(const char* name) { return dir + "/" + name; }
    void SetUp() override { foWidestLine = 0; }
};

// The second argument 0 keeps screen lines as written, graphics codes included.
TEST_F(FormFile, ReadsEveryPartOfAHandMadeFile) {
    writeFile(path("h.pzf"), handMade);
    Form f(Ident("h"));
    ASSERT_EQ(f.foLoad(path("h.pzf").c_str(), 0), 0);
    EXPECT_EQ(f.lines, 3);
    EXPECT_EQ(f.columns, 20);
    EXPECT_EQ(f.screenCount, 2);
    EXPECT_STREQ(f.delimiters.get(), "<>");
    ASSERT_NE(f.screens, nullptr);
    EXPECT_STREQ(f.screens->title.get(), "First");
    EXPECT_EQ(f.screens->lines, (std::vector<std::string>{boxTop, boxSide, boxBottom}));
    ASSERT_NE(f.screens->next, nullptr);
    EXPECT_EQ(f.screens->next->index, 1);
    EXPECT_TRUE(f.screens->next->title.isNull());

    ScreenField* f1 = f.screenFields;
    ASSERT_NE(f1, nullptr);
    EXPECT_STREQ(f1->name.get(), "f1");
    EXPECT_EQ(f1->arrayCount, 1);
    EXPECT_EQ(f1->line, 1);
    EXPECT_EQ(f1->column, 1);
    EXPECT_EQ(f1->width, 3);
    EXPECT_EQ(f1->lineStep, 1);
    EXPECT_EQ(f1->flags, 1057);
    EXPECT_EQ(f1->attribute, 16);
    EXPECT_EQ(f1->spare, 7);
    EXPECT_EQ(f1->type, 2);
    EXPECT_STREQ(f1->include.get(), "1:5|A\\|b||");
    EXPECT_STREQ(f1->colorCond.get(), "%V%d10%>%C11");
    EXPECT_STREQ(f1->options.get(), "a=1^b=x\\^y");
    EXPECT_STREQ(f1->className.get(), "cls");
    ASSERT_EQ(f1->entryCount(), 2);
    EXPECT_EQ(f1->entries[1].line, 2);
    // No per-entry attribute is read, so each entry takes the field's attribute 16.
    EXPECT_EQ(f1->entries[1].attribute, 16);  // the field's attribute
    EXPECT_EQ(f1->entries[1].owner, f1);
    ASSERT_NE(f1->keyLabels, nullptr);
    EXPECT_EQ(f1->keyLabels->key, 3001);  // pushed on the front: reversed
    ScreenField* f2 = f1->next;
    ASSERT_NE(f2, nullptr);
    // The value -32768 written for f2's flags reads back as 0x8000.
    EXPECT_EQ(f2->flags, 0x8000);
    EXPECT_TRUE(f2->widget.isNull());  // empty text: null
    EXPECT_EQ(f2->screen, 1);

    ASSERT_NE(f.formFields, nullptr);
    EXPECT_EQ(f.formFields->screenField, f1);
    EXPECT_EQ(f.formFields->next->screenField, f2);
    ScreenRecord* sa = f.records;
    ASSERT_NE(sa, nullptr);
    EXPECT_EQ(sa->rows, 2);
    EXPECT_EQ(sa->width, 15);
    EXPECT_EQ(sa->members->screenRecord, sa);
    EXPECT_EQ(sa->members->next->screenField, f2);
    // The record's members are separate FormField objects, even though they point at the same
    // screen fields as the form's list.
    EXPECT_NE(sa->members, f.formFields);  // distinct objects
    EXPECT_EQ(f.keyLabels->key, 3003);
    // Two layers of escapes: the file's x\\\^y becomes the option text x\^y when the record is
    // read, and ffGetOption turns that into x^y.
    EXPECT_EQ(ffGetOption(f.formFields, "b"), std::string("x^y"));
}

// Saving writes labels in their in-memory order, which loading had reversed, so one round trip
// swaps them and a second one restores the original exactly.
TEST_F(FormFile, SaveAfterLoadReversesKeyLabelsOnly) {
    writeFile(path("h.pzf"), handMade);
    Form once(Ident("h"));
    ASSERT_EQ(once.foLoad(path("h.pzf").c_str(), 0), 0);
    ASSERT_EQ(once.foSave(path("once.pzf").c_str()), 0);
    EXPECT_EQ(readFile(path("once.pzf")), labelsReversed(handMade));
    Form twice(Ident("h"));
    ASSERT_EQ(twice.foLoad(path("once.pzf").c_str(), 0), 0);
    ASSERT_EQ(twice.foSave(path("twice.pzf").c_str()), 0);
    EXPECT_EQ(readFile(path("twice.pzf")), handMade);
}

TEST_F(FormFile, FrontEndTurnsGraphicsIntoBoxes) {
    writeFile(path("h.pzf"), handMade);
    Form f(Ident("h"));
    ASSERT_EQ(f.foLoad(path("h.pzf").c_str(), 1), 0);
    EXPECT_EQ(f.screens->lines, (std::vector<std::string>{"---- ", "     ", "---- "}));
    std::vector<std::vector<int>> boxes;
    for (Box* b = f.screens->boxes; b != nullptr; b = b->next)
        boxes.push_back({b->height, b->width, b->line, b->column});
    EXPECT_EQ(boxes, (std::vector<std::vector<int>>{{2, 0, 0, 4}, {2, 0, 0, 0}}));
    EXPECT_EQ(f.screens->next->boxes, nullptr);
}

// Graphics are on for every load here. After a failure, every list must be null and screenCount 0,
// whatever had already been read. The item is where the reader noticed the damage, which can lie
// past the real fault. For a bad version, the item is the version text itself.
TEST_F(FormFile, DamagedFilesAreRefusedAndLeaveTheFormEmpty) {
    auto edit = [](std::string from, std::string to) {
        std::string t = handMade;
        size_t p = t.find(from);
        EXPECT_NE(p, std::string::npos) << from;
        return t.replace(p, from.size(), to);
    };
    struct Case {
        const char* what;
        std::string text;
        int result;
        const char* item;
    };
    const Case cases[] = {
        {"empty", "", FO_ERR_DAMAGED, "version"},
        {"old version", edit("0.994", "0.993"), FO_ERR_VERSION, "0.993"},
        {"no version", edit("0.994", ""), FO_ERR_VERSION, ""},
        {"negative screens", edit("3^20^2^<>", "3^20^-2^<>"), FO_ERR_DAMAGED, "header"},
        {"negative lines", edit("3^First", "-3^First"), FO_ERR_DAMAGED, "screen"},
        {"screen line too long", edit(" Name", std::string(1100, 'n')), FO_ERR_DAMAGED,
         "screen line"},
        // Lines taken for what they are not: the damage shows further on.
        {"missing lines", edit("1^\n", "9^\n"), FO_ERR_DAMAGED, "form field"},
        {"huge field count", edit("screenFields 2", "screenFields 2000000000"), FO_ERR_DAMAGED,
         "screen field"},
        {"no count", edit("screenFields 2", "screenFields"), FO_ERR_DAMAGED, "screenFields"},
        {"negative count", edit("formFields 2", "formFields -2"), FO_ERR_DAMAGED, "formFields"},
        {"section line too long", edit("formFields 2", "formFields" + std::string(300, ' ') + "2"),
         FO_ERR_DAMAGED, "formFields"},
        {"record too long", edit("^com^", "^" + std::string(4100, 'c') + "^"), FO_ERR_DAMAGED,
         "screen field"},
        {"huge entry count", edit("f2^2^0^12^1^4^1", "f2^2^0^12^1^4^65535"), FO_ERR_DAMAGED,
         "entry"},
        {"negative label count", edit("^cfg^2^", "^cfg^-1^"), FO_ERR_DAMAGED, "screen field"},
        {"missing label", edit("^cfg^2^", "^cfg^3^"), FO_ERR_DAMAGED, "form field"},
        {"unknown field", edit("y^f2\nscreenRecords", "y^f9\nscreenRecords"), FO_ERR_DAMAGED,
         "form field"},
        {"unknown member", edit("y^f2\nkeyLabels", "y^nope\nkeyLabels"), FO_ERR_DAMAGED,
         "screen record member"},
        {"negative members", edit("sa^2^", "sa^-2^"), FO_ERR_DAMAGED, "screen record"},
        {"cut short", handMade.substr(0, handMade.find("keyLabels")), FO_ERR_DAMAGED, "keyLabels"},
    };
    // The same file name is rewritten for every case, and each case gets a fresh Form.
    for (const Case& c : cases) {
        writeFile(path("bad.pzf"), c.text);
        Form f(Ident("bad"));
        EXPECT_EQ(f.foLoad(path("bad.pzf").c_str(), 1), c.result) << c.what;
        EXPECT_STREQ(foErrorItem(), c.item) << c.what;
        EXPECT_EQ(f.screens, nullptr) << c.what;
        EXPECT_EQ(f.screenFields, nullptr) << c.what;
        EXPECT_EQ(f.formFields, nullptr) << c.what;
        EXPECT_EQ(f.records, nullptr) << c.what;
        EXPECT_EQ(f.keyLabels, nullptr) << c.what;
        EXPECT_EQ(f.screenCount, 0) << c.what;
    }
    // A file that does not exist gives FO_ERR_OPEN rather than a damage error.
    Form f(Ident("none"));
    EXPECT_EQ(f.foLoad(path("none.pzf").c_str(), 0), FO_ERR_OPEN);
}

// The delimiters text is stored as written: none, one character, two or
// more, with the record escapes; an empty field reads as no text.
TEST_F(FormFile, DelimitersOfAnyLengthLoadAndSaveAsWritten) {
    // Escapes are undone on loading, so \\\^| becomes \^|, and redone on saving so the header line
    // comes back identical. An empty field loads as null but is still saved as an empty field.
    const struct {
        std::string field;
        const char* loaded;
    } cases[] = {{"", nullptr},     {" ", " "},       {"<", "<"},
                 {"<>", "<>"},      {"<<>>", "<<>>"}, {R"(\\\^|)", R"(\^|)"},
                 {R"(a\^b)", "a^b"}};
    for (const auto& c : cases) {
        std::string text = handMade;
        text.replace(text.find("3^20^2^<>"), 9, "3^20^2^" + c.field);
        writeFile(path("d.pzf"), text);
        Form f(Ident("d"));
        ASSERT_EQ(f.foLoad(path("d.pzf").c_str(), 0), 0) << c.field;
        if (c.loaded == nullptr)
            EXPECT_TRUE(f.delimiters.isNull()) << c.field;
        else
            EXPECT_STREQ(f.delimiters.get(), c.loaded) << c.field;
        ASSERT_EQ(f.foSave(path("d2.pzf").c_str()), 0);
        std::string saved = readFile(path("d2.pzf"));
        EXPECT_EQ(saved.substr(0, saved.find("3^First")), "0.994\n3^20^2^" + c.field + "\n");
    }
}

TEST_F(FormFile, LongestLinesStillLoad) {
    std::string text = handMade;
    // " Name       [    ]" is 18 characters; replacing its first 5 with FORM_FILE_LINE_MAX - 13
    // characters makes the line exactly FORM_FILE_LINE_MAX long.
    text.replace(text.find(" Name"), 5, std::string(FORM_FILE_LINE_MAX - 13, 'n'));
    writeFile(path("wide.pzf"), text);
    Form f(Ident("w"));
    EXPECT_EQ(f.foLoad(path("wide.pzf").c_str(), 0), 0);
    EXPECT_EQ(f.screens->next->lines[0].size(), static_cast<size_t>(FORM_FILE_LINE_MAX));
}

TEST_F(FormFile, WriterRefusesWhatTheReaderCouldNotRead) {
    writeFile(path("keep.pzf"), "old\n");
    struct Case {
        const char* what;
        std::function<void(Form&)> spoil;
        const char* item;
    };
    const Case cases[] = {
        {"comment",
         [](Form& f) { f.screenFields->comment = Ident(std::string(4000, 'c').c_str()); },
         "field f1"},
        {"screen line",
         [](Form& f) { f.screens->lines[0] = std::string(FORM_FILE_LINE_MAX + 1, 'x'); },
         "screen line"},
        {"key label", [](Form& f) { f.keyLabels->label = Ident(std::string(5000, 'k').c_str()); },
         "key label"},
    };
    // Each case starts from a fresh load and spoils one item past the writer's limit. The writer
    // must fail with FO_ERR_TOO_LONG before touching the target, so keep.pzf still holds "old\n".
    for (const Case& c : cases) {
        writeFile(path("h.pzf"), handMade);
        Form f(Ident("h"));
        ASSERT_EQ(f.foLoad(path("h.pzf").c_str(), 0), 0);
        c.spoil(f);
        EXPECT_EQ(f.foSave(path("keep.pzf").c_str()), FO_ERR_TOO_LONG) << c.what;
        EXPECT_STREQ(foErrorItem(), c.item) << c.what;
        EXPECT_EQ(readFile(path("keep.pzf")), "old\n") << c.what;  // untouched
    }
    Form empty(Ident("e"));
    // A path in a directory that does not exist gives FO_ERR_OPEN.
    EXPECT_EQ(empty.foSave(path("no/such/dir.pzf").c_str()), FO_ERR_OPEN);
}

TEST_F(FormFile, EmptyFormAndWidestLine) {
    Form f(Ident("e"));
    new ScreenRecord(f.records, Ident("nobody"));  // no members: not written
    foWidestLine = 42;
    // The record with no members is left out, so the count reads 0. A new form saves "[]" as its
    // delimiters, and foWidestLine becomes the column count both in the header and in f.columns.
    ASSERT_EQ(f.foSave(path("e.pzf").c_str()), 0);
    EXPECT_EQ(readFile(path("e.pzf")),
              "0.994\n0^42^0^[]\nscreenFields 0\nformFields 0\nscreenRecords 0\nkeyLabels 0\n");
    EXPECT_EQ(f.columns, 42);
}

}  // namespace

/*
 * Saves a Form to its line-based file and loads it back. foSave composes the whole file in a
 * memory stream, one record line per object. The order is version, header, screens with their
 * lines, then counted sections of screen fields, form fields, screen records and key labels, and
 * the target is replaced in one write. foLoad reads the same order through Reader, which throws
 * Damaged on any format break. load resolves field names through a map of the fields read so far
 * and links each object into the form as soon as it is made, so a failed load can be emptied with
 * clearContent.
 */
#include "forms/formfile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/file.h"
#include "foundation/record.h"

// Widest screen line across forms: foSave takes it as the form's column count, and foLoad raises
// it to any larger count it reads.
uint16_t foWidestLine = 0;

// The item behind the last too-long line, damaged record or wrong version; only foLoad clears it.
static std::string errorItem;

const char* foErrorItem() { return errorItem.c_str(); }

// ---------------------------------------------------------------------------
// Writing

namespace {

// The file is composed in memory, every line checked against the limits of
// the format, and put in place in one step once complete.
class Writer {
public:
    char* buf = nullptr;
    size_t len = 0;
    FILE* f;
    bool tooLong = false;

    // buf and len are set by the stream and only become valid after fflush or fclose, which is why
    // the destructor closes before freeing.
    Writer() { f = open_memstream(&buf, &len); }
    ~Writer() {
        if (f != nullptr)
            fclose(f);
        free(buf);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    template <class... A>
    void record(const char* what, const char* fmt, A... args) {
        long start = ftell(f);
        xwrite(f, fmt, args...);
        // The length is the bytes xwrite added, less one, checked against the record limit.
        check(what, ftell(f) - start - 1, FORM_FILE_RECORD_MAX);
    }
    void plain(const char* what, const std::string& text, int max) {
        fwrite(text.data(), 1, text.size(), f);
        putc('\n', f);
        check(what, static_cast<long>(text.size()), max);
    }
    void section(const char* word, int count) { fprintf(f, "%s %d\n", word, count); }

private:
    void check(const char* what, long length, int max) {
        // Only the first over-long item is named; later ones leave errorItem alone.
        if (length > max && !tooLong) {
            tooLong = true;
            errorItem = what;
        }
    }
};

// Texts are written through their interned pointer ('C' writes what 'U'
// reads).
const char** txt(const Ident& i) { return const_cast<const char**>(&i.text); }

}  // namespace

bool foDelimitersFit(const char* text) {
    // Three 16-bit numbers of at most six characters and their separators.
    size_t length = 3 * (6 + 1);
    for (const char* p = text; *p != '\0'; p++)
        length += *p == '\\' || *p == '^' ? 2 : 1;
    return length <= static_cast<size_t>(FORM_FILE_RECORD_MAX);
}

int Form::foSave(const char* path) {
    // Columns and the screen count are recomputed before writing, so the header matches the lists
    // actually written.
    columns = static_cast<int16_t>(foWidestLine);
    Writer w;
    if (w.f == nullptr)
        return FO_ERR_WRITE;
    const char* version = FORM_FILE_VERSION;
    w.record("version", "C", &version);
    int16_t count = 0;
    for (Screen* s = screens; s != nullptr; s = s->next)
        count++;
    screenCount = count;
    w.record("header", "hhhC", &lines, &columns, &screenCount, txt(delimiters));
    for (Screen* s = screens; s != nullptr; s = s->next) {
        int16_t n = static_cast<int16_t>(s->lineCount());
        w.record("screen title", "hC", &n, txt(s->title));
        for (const std::string& line : s->lines)
            w.plain("screen line", line, FORM_FILE_LINE_MAX);
    }

    w.section("screenFields", listCount(screenFields));
    for (ScreenField* sf = screenFields; sf != nullptr; sf = sf->next) {
        uint16_t entries = static_cast<uint16_t>(sf->entryCount());
        int16_t flags = static_cast<int16_t>(sf->flags);
        int32_t labels = listCount(sf->keyLabels);
        std::string what = std::string("field ") + (sf->name.isNull() ? "" : sf->name.get());
        // This is 26 fields in this order; the reader's record("screen field", 26) takes them back
        // by the same positions, so a change here needs the same change there.
        w.record(what.c_str(), "ChuuhuuuuuhhhhCCCCCCCCCdCC", txt(sf->name), &sf->arrayCount,
                 &sf->line, &sf->column, &sf->screen, &sf->width, &entries, &sf->lineStep,
                 &sf->columnStep, &sf->perLine, &flags, &sf->attribute, &sf->spare, &sf->type,
                 txt(sf->picture), txt(sf->comment), txt(sf->defaultValue), txt(sf->include),
                 txt(sf->format), txt(sf->program), txt(sf->widget), txt(sf->className),
                 txt(sf->config), &labels, txt(sf->colorCond), txt(sf->options));
        for (Entry& e : sf->entries)
            w.record(what.c_str(), "hhh", &e.column, &e.line, &e.width);
        for (KeyLabel* k = sf->keyLabels; k != nullptr; k = k->next)
            w.record(what.c_str(), "hC", &k->key, txt(k->label));
    }

    w.section("formFields", listCount(formFields));
    static const Ident none;
    for (FormField* ff = formFields; ff != nullptr; ff = ff->next)
        w.record("form field", "CC", txt(ff->name),
                 txt(ff->screenField != nullptr ? ff->screenField->name : none));

    int withMembers = 0;
    for (ScreenRecord* r = records; r != nullptr; r = r->next)
        if (r->members != nullptr)
            withMembers++;
    w.section("screenRecords", withMembers);
    for (ScreenRecord* r = records; r != nullptr; r = r->next) {
        // Records without members are neither counted nor written, so they do not survive a save
        // and load.
        if (r->members == nullptr)
            continue;
        int16_t members = static_cast<int16_t>(listCount(r->members));
        w.record("screen record", "Chhhhhhhh", txt(r->name), &members, &r->verticalList,
                 &r->numbered, &r->rows, &r->column, &r->line, &r->width, &r->height);
        for (FormField* m = r->members; m != nullptr; m = m->next)
            w.record("screen record", "CC", txt(m->name),
                     txt(m->screenField != nullptr ? m->screenField->name : none));
    }

    w.section("keyLabels", listCount(keyLabels));
    for (KeyLabel* k = keyLabels; k != nullptr; k = k->next)
        w.record("key label", "hC", &k->key, txt(k->label));

    if (w.tooLong)
        return FO_ERR_TOO_LONG;
    // fflush also brings buf and len up to date for writeReplace.
    if (ferror(w.f) != 0 || fflush(w.f) != 0)
        return FO_ERR_WRITE;
    // A result of -1 is reported as an open failure and any other nonzero result as a write
    // failure.
    switch (File::writeReplace(path, w.buf, w.len)) {
        case 0:
            return 0;
        case -1:
            return FO_ERR_OPEN;
        default:
            return FO_ERR_WRITE;
    }
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// Thrown inside the reader when the file breaks its format.
struct Damaged {
    const char* where;
};

class Reader {
public:
    FILE* f;
    std::string line;

    explicit Reader(FILE* file) : f(file) {}

    // The next line without its newline, at most max characters.
    void next(const char* where, size_t max) {
        // A line cut off by end of file is accepted as it stands, but end of file before any
        // character, or a line longer than max, counts as damage.
        line.clear();
        int c = getc(f);
        if (c == EOF)
            throw Damaged{where};
        while (c != EOF && c != '\n') {
            if (line.size() >= max)
                throw Damaged{where};
            line += static_cast<char>(c);
            c = getc(f);
        }
    }

    // A record line split into its fields ("\" escapes resolved); missing
    // fields are empty.
    void record(const char* where, size_t nfields) {
        next(where, FORM_FILE_RECORD_MAX);
        fields.clear();
        // The field pointers point into line, so they hold only until the next read.
        char* field = mystrtok(line.data());
        for (size_t i = 0; i < nfields; i++, field = mystrtok(nullptr))
            fields.push_back(field);
    }
    // An empty field gives the null Ident.
    Ident text(size_t i) const { return *fields[i] != '\0' ? Ident(fields[i]) : Ident(); }
    // A number field read as record lines read them: clamped to 32 bits.
    int32_t number(size_t i) const {
        long v = strtol(fields[i], nullptr, 10);
        return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    }
    // h and u keep the low 16 bits of the clamped number: 70000 reads as 4464 through h, and -1
    // reads as 65535 through u.
    int16_t h(size_t i) const { return static_cast<int16_t>(number(i)); }
    uint16_t u(size_t i) const { return static_cast<uint16_t>(number(i)); }

    // A section line "word count": the count (never negative).
    int section(const char* where) {
        next(where, FORM_FILE_SECTION_MAX);
        int n;
        // The leading word is skipped unchecked; a missing or negative count is damage.
        if (sscanf(line.c_str(), "%*s %d", &n) != 1 || n < 0)
            throw Damaged{where};
        return n;
    }

private:
    std::vector<char*> fields;
};

// The screen field of a name in the form being loaded.
ScreenField* resolve(const std::unordered_map<const char*, ScreenField*>& byName, const Ident& name,
                     const char* where) {
    // Keys are the Ident text pointers, so a name is found only through the same pointer the
    // field's name gave when it was read; an unknown name is damage reported under where.
    auto it = byName.find(name.get());
    if (it == byName.end())
        throw Damaged{where};
    return it->second;
}

bool isVerticalCode(char c) { return c == 1 || c == 2 || c == 6; }

// Front end: graphics codes become boxes (vertical lines of width 0) and
// "-" runs; corners and vertical pieces are blanked.
void boxScan(Screen* s) {
    std::vector<std::string>& lines = s->lines;
    for (size_t l = 0; l < lines.size(); l++) {
        for (size_t c = 0; c < lines[l].size(); c++) {
            char code = lines[l][c];
            if (code == 1 || code == 2 || code == 6) {
                size_t walked = 0;
                while (l + walked < lines.size() && lines[l + walked].size() > c &&
                       isVerticalCode(lines[l + walked][c])) {
                    lines[l + walked][c] = ' ';
                    walked++;
                }
                Box* b = new Box(static_cast<int32_t>(walked), 0, static_cast<int32_t>(l),
                                 static_cast<int32_t>(c));
                b->next = s->boxes;
                s->boxes = b;
                // Only the top cell of a run that starts with code 1 becomes '-'.
                lines[l][c] = code == 1 ? '-' : ' ';
            } else if (code == 3) {
                lines[l][c] = ' ';
            } else if (code == 4 || code == 5) {
                lines[l][c] = '-';
            }
        }
    }
}

// Fills the (empty) form from the file; throws Damaged.
int load(Form& form, Reader& in, int gui) {
    in.record("version", 1);
    Ident version = in.text(0);
    // A wrong version is a plain failure, not damage, and the version read is kept as the error
    // item.
    if (version.isNull() || strcmp(version.get(), FORM_FILE_VERSION) != 0) {
        errorItem = version.isNull() ? "" : version.get();
        return FO_ERR_VERSION;
    }

    in.record("header", 4);
    form.lines = in.h(0);
    form.columns = in.h(1);
    int screens = in.h(2);
    form.delimiters = in.text(3);
    if (screens < 0)
        throw Damaged{"header"};
    if (form.columns > 0 && static_cast<uint16_t>(form.columns) > foWidestLine)
        foWidestLine = static_cast<uint16_t>(form.columns);
    Screen** screenTail = &form.screens;
    for (int i = 0; i < screens; i++) {
        Screen* s = new Screen;
        *screenTail = s;
        screenTail = &s->next;
        s->index = static_cast<int16_t>(i);
        form.screenCount = static_cast<int16_t>(i + 1);
        in.record("screen", 2);
        int lineCount = in.h(0);
        s->title = in.text(1);
        if (lineCount < 0)
            throw Damaged{"screen"};
        s->lines.reserve(static_cast<size_t>(lineCount));
        for (int l = 0; l < lineCount; l++) {
            in.next("screen line", FORM_FILE_LINE_MAX);
            s->lines.push_back(in.line);
        }
    }

    std::unordered_map<const char*, ScreenField*> byName;
    ScreenField** fieldTail = &form.screenFields;
    for (int n = in.section("screenFields"); n > 0; n--) {
        in.record("screen field", 26);
        // Line, column and width come from fields 2, 3 and 5.
        ScreenField* sf = new ScreenField(in.text(0), in.u(2), in.u(3), in.u(5));
        *fieldTail = sf;
        fieldTail = &sf->next;
        // With duplicate names the first field keeps the map entry.
        byName.try_emplace(sf->name.get(), sf);
        sf->arrayCount = in.h(1);
        sf->screen = in.h(4);
        int entries = in.u(6);
        sf->lineStep = in.u(7);
        sf->columnStep = in.u(8);
        sf->perLine = in.u(9);
        sf->flags = static_cast<uint16_t>(in.h(10));
        sf->attribute = in.h(11);
        sf->spare = in.h(12);
        sf->type = in.h(13);
        sf->picture = in.text(14);
        sf->comment = in.text(15);
        sf->defaultValue = in.text(16);
        sf->include = in.text(17);
        sf->format = in.text(18);
        sf->program = in.text(19);
        sf->widget = in.text(20);
        sf->className = in.text(21);
        sf->config = in.text(22);
        int32_t labels = in.number(23);
        sf->colorCond = in.text(24);
        sf->options = in.text(25);
        if (labels < 0)
            throw Damaged{"screen field"};
        sf->entries.resize(static_cast<size_t>(entries));
        for (Entry& e : sf->entries) {
            in.record("entry", 3);
            e.column = in.h(0);
            e.line = in.h(1);
            e.width = in.h(2);
            e.owner = sf;
            // Every entry starts with the field's attribute.
            e.attribute = sf->attribute;
        }
        for (int32_t k = 0; k < labels; k++) {
            in.record("key label", 2);
            // Labels are pushed on the front, so the list holds them in reverse of their file
            // order.
            new KeyLabel(sf->keyLabels, in.h(0), in.text(1));
        }
    }

    FormField** formTail = &form.formFields;
    for (int n = in.section("formFields"); n > 0; n--) {
        in.record("form field", 2);
        FormField* ff = new FormField(in.text(0));
        *formTail = ff;
        formTail = &ff->next;
        ff->screenField = resolve(byName, in.text(1), "form field");
    }

    ScreenRecord** recordTail = &form.records;
    for (int n = in.section("screenRecords"); n > 0; n--) {
        in.record("screen record", 9);
        ScreenRecord* r = new ScreenRecord(in.text(0));
        *recordTail = r;
        recordTail = &r->next;
        int members = in.h(1);
        r->verticalList = in.h(2);
        r->numbered = in.h(3);
        r->rows = in.h(4);
        r->column = in.h(5);
        r->line = in.h(6);
        r->width = in.h(7);
        r->height = in.h(8);
        if (members < 0)
            throw Damaged{"screen record"};
        FormField** memberTail = &r->members;
        for (int m = 0; m < members; m++) {
            in.record("screen record member", 2);
            FormField* ff = new FormField(in.text(0));
            *memberTail = ff;
            memberTail = &ff->next;
            ff->screenRecord = r;
            ff->screenField = resolve(byName, in.text(1), "screen record member");
        }
    }

    for (int n = in.section("keyLabels"); n > 0; n--) {
        in.record("key label", 2);
        new KeyLabel(form.keyLabels, in.h(0), in.text(1));
    }

    // Box scanning happens only for the front end, after every screen is read.
    if (gui != 0)
        for (Screen* s = form.screens; s != nullptr; s = s->next)
            boxScan(s);
    return 0;
}

}  // namespace

int Form::foLoad(const char* path, int gui) {
    errorItem.clear();
    // A null path is an open failure, as is any fopen failure.
    FILE* f = path != nullptr ? fopen(path, "r") : nullptr;
    if (f == nullptr)
        return FO_ERR_OPEN;
    Reader in(f);
    int result;
    try {
        result = load(*this, in, gui);
    } catch (const Damaged& d) {
        errorItem = d.where;
        result = FO_ERR_DAMAGED;
    }
    // The file is closed on every path, including after damage.
    fclose(f);
    // A form that did not load stays empty.
    if (result != 0)
        clearContent();
    return result;
}

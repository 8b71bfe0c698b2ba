// Building the form: one walk over the syntax tree fills a Form with its
// screens and their converted lines, the screen fields found in the screen
// text, the form fields bound to database columns or declared FORMONLY,
// screen records, field attributes, key labels and delimiters. Columns are
// resolved in the schema of the form's database. The walk is divided by
// job: the dispatch and the sections (build.cpp), screen lines and their
// fields (screenlines.cpp), screen records (records.cpp), database columns
// (columns.cpp) and the fields and attributes of ATTRIBUTES
// (attributes.cpp); nodetext.h reads the token texts for all of them.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "forms/form.h"
#include "foundation/sqlschema.h"
#include "tools/formc/node.h"

// An error that ends the compilation at once, with the exit status (the
// error itself is already in the error list).
struct FormcStop {
    int status;
    int number = 0;  // a message to print as "ERROR(n):" too, 0 none
    std::string argument;
};

class FormBuild {
public:
    Form& form;
    const char* dbPath;  // search path of schema files, null for none

    FormBuild(Form& f, const char* schemaPath);

    // The tree walk from the root; throws FormcStop.
    void build(Node* node);
    // Converts one screen line: fields blanked, tabs expanded, graphics
    // codes; makes or extends the screen fields found on it.
    std::string scanScreenLine(const std::string& text, int line, int screen, const Node* at);

private:
    std::unique_ptr<SqlDatabase> schema;
    Screen* screen = nullptr;
    ScreenField* field = nullptr;
    ScreenRecord* record = nullptr;
    int dimension = 0;
    bool arrayRowsReported = false;
    std::string colorCond;
    Ident formonly = Ident("formonly");
    std::unordered_map<const char*, Ident> aliasTable;  // alias -> table name
    std::unordered_map<const char*, ScreenField*> fieldsByName;
    // The lists grow at their tails and are searched by name through these
    // (a form may have thousands of fields).
    struct Members {
        FormField* tail = nullptr;
        std::unordered_map<const char*, FormField*> byName;  // first of a name
    };
    std::unordered_map<const ScreenRecord*, Members> members;
    Members formFields;
    ScreenField* screenFieldsTail = nullptr;

    struct Resolved {
        SqlColumn* column = nullptr;
        ScreenRecord* record = nullptr;
    };

    void children(Node* node);
    [[noreturn]] void stop(const Node* at, int number, MsgArg a1 = {}, MsgArg a2 = {});
    void database(Node* node);
    void alias(Node* node);
    void screenSection(Node* node);
    void screenLines(Node* node);
    void screenRecord(Node* node);
    void member(Node* node);
    ScreenRecord* aliasRecord(Node* tableAlias);
    FormField* recordMember(Node* column, bool forThru);
    void addMember(const Ident& name, ScreenField* sf, const Node* at);
    void screenFieldAttr(Node* node);
    void formFieldAttr(Node* node);
    void formonlyFieldAttr(Node* node);
    void displayonlyFieldAttr(Node* node);
    void attribute(Node* node);
    Resolved resolveColumn(const Node* at, const char* alias, const char* column, bool needRecord);
    SqlColumn* likeColumn(Node* columnName);
    void copyColumn(const SqlColumn* c, const Node* at, bool validateOnly);
    int16_t fieldType(Node* optType);
    ScreenRecord* formonlyRecord();
    void appendFormField(const Ident& name, ScreenRecord* owner);
    void addTo(FormField*& list, Members& index, FormField* item);
    // Appends a member of a name, showing a screen field, to a record.
    void newMember(ScreenRecord* owner, const Ident& name, ScreenField* sf);
    FormField* findMember(const ScreenRecord* record, const Ident& name);
    void addEntry(const Ident& name, int column, int width, int line, int screenIndex,
                  const Node* at);
};

// The 4GL key code of a key name (KEYS section, KEY attribute), 0 for an
// unknown name.
int formKeyCode(const char* name);

// Adds the label of a KEYS row or a KEY attribute (key name, label) to a
// list; an unknown key name adds nothing.
void formKeyLabel(KeyLabel*& list, const Node* node);

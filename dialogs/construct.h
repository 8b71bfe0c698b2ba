// CONSTRUCT: the user types search criteria into form fields, one field
// per database column; when the statement ends the criteria become the
// text of an SQL condition stored in a program variable. Each field is
// edited by an EditQ, which keeps its text on the screen (a text longer
// than the field is edited on the window's overflow line) and names the
// column its condition starts with.
//
// A field's criteria, after its trailing blanks are removed:
//   "="            column is null
//   "<=v" ">=v" "<>v" "!=v" "=v" "<v" ">v"
//                  column, the operator, the value
//   "<>" or "!=" alone with the resource "tovrun.ix6" set
//                  column is not null
//   "a*b", "a?b"   column matches "a*b" (character columns only)
//   "a:b", "a..b"  column between a and b (":" not for DATETIME, INTERVAL)
//   "a|b|c"        column in (a,b,c)
//   anything else  column = value
// Values are double-quoted texts with their double quotes doubled;
// numbers and dates are written back in their canonical form by the
// column's type.
#pragma once

#include <string>

#include "dialogs/edit.h"
#include "dialogs/input.h"
#include "values/field.h"

class DynStr;

// The query text does not fit its variable (it is never cut).
constexpr int QUERY_ERR_TOO_LONG = -1150;

// The editor of one CONSTRUCT field.
class EditQ : public Edit {
public:
    // The column its condition starts with (a copy of the program's
    // text); without one the field gives no condition.
    std::string column;
    bool hasColumn;

    explicit EditQ(const char* column);
    ~EditQ() override;

    void lfDump() override;
    // The field's criteria checked by building its condition: 0 or the
    // first conversion error.
    int lfStatusInput(int final) override;
    void lfSetDefault() override;
    void lfDisplay() override;
    int lfStore() override;
    // The field's text into the buffer; the capacity is the window's width
    // less 2, so that the text can outgrow the field.
    void lfBegin() override;

    // The field's criteria: its text without trailing blanks.
    std::string criteria() const;
};

// The first conversion error met while a query text was built; 0 none.
extern int qStatus;

// Appends one field's condition (" and " before it when notFirst, else
// the text is emptied first): 1, or 0 when the field gives none.
int queryFrom(EditQ* editor, DynStr& text, int notFirst);
// Appends one value for a column of the SQL type code.
void catT(DynStr& text, int type, const char* value, int length);
// The column's SQL type code of a CONSTRUCT field (of its screen field).
int queryColumnType(const Edit* editor);

// Tells the current window's overflow editor which field is edited: a
// CONSTRUCT field, or none for any other editor.
void queryFocus(Edit* current);

class DialogConstruct : public DialogInput {
public:
    Field queryVar;  // receives the query text (the program's storage)

    explicit DialogConstruct(Field* queryVar);
    // The query text built from every field and stored in queryVar when
    // the statement was set up; a text longer than the variable is an
    // error and leaves the variable NULL.
    ~DialogConstruct() override;

    const char* className() override;
    void internBeforeDialog() override;
};

// CONSTRUCT: handle, queryVar, columns, fields, actions, attributes.
int rts_construct(int nargs);

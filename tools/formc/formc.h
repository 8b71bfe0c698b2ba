// tovform, the form compiler: a form source (".per") compiled into a
// compiled form file (".pzf"), errors listed in an error file (".err")
// beside the source.
#pragma once

// Message numbers of the form compiler (msg/form/formc.msg).
constexpr int FORMC_MSG_USAGE = -201;
constexpr int FORMC_MSG_SUCCESS = -2000;
constexpr int FORMC_MSG_BANNER = -6414;
constexpr int FORMC_ERR_SYNTAX = -2018;
constexpr int FORMC_ERR_COMMENT = -2019;       // a "{" comment is not closed
constexpr int FORMC_ERR_RECORD_TWICE = -2024;  // screen record defined twice
constexpr int FORMC_ERR_NO_RECORD = -2028;     // no record of that table alias
constexpr int FORMC_ERR_ARRAY_ROWS = -2029;    // array members differ from its rows
constexpr int FORMC_ERR_SOURCE = -2041;        // the source does not exist
constexpr int FORMC_ERR_OUTPUT = -2042;        // the compiled form cannot be written
constexpr int FORMC_ERR_NO_TABLES = -2810;
constexpr int FORMC_ERR_COLUMN_TWICE = -2829;  // column in two tables
constexpr int FORMC_ERR_NO_TAG = -2840;        // attributes of a tag not on a screen
constexpr int FORMC_ERR_NO_FIELD = -2843;      // screen record member not found
constexpr int FORMC_ERR_NO_TABLE = -2862;      // table not in the schema
constexpr int FORMC_ERR_NO_COLUMN = -2863;     // column in no table
constexpr int FORMC_ERR_NOT_LISTED = -2864;    // table not in TABLES, or no schema
constexpr int FORMC_ERR_NOT_IN_TABLE = -2865;  // column not in the table
constexpr int FORMC_ERR_UNUSED_TAG = -2975;    // screen field without attributes
constexpr int FORMC_ERR_LINE_LONG = -2976;     // screen line too long
constexpr int FORMC_ERR_TOO_LONG = -2977;      // an item the compiled form cannot hold
constexpr int FORMC_ERR_TAG_SCREENS = -2978;   // a tag on two screens
constexpr int FORMC_ERR_ENTRY_ORDER = -2979;   // an occurrence left of the first one
constexpr int FORMC_ERR_NO_TAG_NAME = -2981;   // a screen field without a tag inside
constexpr int FORMC_ERR_CHARSET = -2982;       // a UTF-8 character beyond ISO 8859-1
constexpr int FORMC_ERR_RANGE = -4416;         // a column's include values unreadable
constexpr int FORMC_ERR_NO_DATABASE = -7000;   // no schema file along TOVDBPATH

// Line at which errors found after the source (screen fields without
// attributes) are listed, unless the source is longer.
constexpr int FORMC_LINE_AFTER_SOURCE = 10000;

class Form;

// Completes the screen records of a built form: the geometry of screen
// arrays, then the numbering of the members of every record none of whose
// fields lies in more than one array.
void formcCompleteRecords(Form& form);

// Compiles the form of a name (its extension replaced by ".per"); the
// schema files are searched along dbPath (null: none). Returns the exit
// status: 0 done, 1 syntax errors or schema and column errors, 2 errors
// while building, 3 errors found after building (the compiled form is
// written), -1 for an alias without its table's record. A missing source
// or a compiled form that cannot be written end the process (-1).
int formcCompile(const char* name, const char* dbPath, bool silent);

// The program: options -V, -h, -s and the form name.
int formcMain(int argc, char** argv);

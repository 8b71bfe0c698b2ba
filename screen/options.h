// OPTIONS: one global option set with its defaults; every window keeps a
// copy of the whole set, whose message, prompt, menu, comment and form
// lines are the window's own. The screen Parts read options through
// optionsGet; the option keys map to their actions; the OPTIONS builtin.
#pragma once

// The option codes of optionsSet and optionsGet (also the codes of the
// OPTIONS statement that set them). Lines are 0-based; a negative line
// counts from the bottom (-1 the last line).
enum OptionCode : int {
    OPT_MESSAGE_LINE = 0,
    OPT_PROMPT_LINE = 1,
    OPT_MENU_LINE = 2,
    OPT_COMMENT_LINE = 3,
    OPT_ERROR_LINE = 4,  // relative to the whole screen
    OPT_FORM_LINE = 5,
    OPT_INSERT_KEY = 7,
    OPT_DELETE_KEY = 8,
    OPT_NEXT_KEY = 9,
    OPT_PREVIOUS_KEY = 10,
    OPT_ACCEPT_KEY = 11,
    OPT_HELP_KEY = 12,
    OPT_ABORT_KEY = 13,
    OPT_INPUT_WRAP = 14,
    OPT_SQL_INTERRUPT = 15,
    OPT_FIELD_ORDER = 16,
    OPT_ATTRIBUTE = 17,
    OPT_DISPLAY_ATTRIBUTE = 19,
};

// Words of an option set (the global one and each window's copy).
constexpr int OPTION_WORDS = 20;

class Options {
public:
    int words[OPTION_WORDS];

    // The global set; all 0 until optionsSetDefault.
    static Options globOptions;
};

// The first call sets every default (in code order) and returns 1; later
// calls return 0.
int optionsSetDefault();
// Forgets every value, so that optionsSetDefault sets the defaults again
// (tests).
void optionsReset();
// Stores a value: the line options into the current window's copy (when
// there is a current window) and the global set, the others into the
// global set; SQL interruption also reaches the database interface. Codes
// without an option do nothing. Returns 0.
int optionsSet(int code, int value);
// 0 while there is no current window. Line options: the current window's
// value, a negative one counted from the window's bottom, at most its last
// line. The error line: a negative one counted from the screen's bottom.
// The others: the global value.
int optionsGet(int code);
// The action of a key that is an option key (accept 2016, next page 2005,
// previous page 2006, help 2008, delete 2015, insert 2014, tested in that
// order); any other key as it is.
int windowVirtualKey(int key);

// OPTIONS: one list of (code, value) pairs.
int rts_optionsSet(int nargs);

// The number of the option a key of wGetOption names (-1 none) and
// whether its value is a line shown 1-based.
int optionOfKey(const char* key, bool& line);
// The word of an option set (global or a window's copy) that holds the
// option code, or null for a code without an option.
int* optionWord(int* words, int code);

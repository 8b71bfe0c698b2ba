/*
 * Keeps option values in one global word array and in each window's copy, with a table giving
 * every option code its word, default, window level and key. optionsSet writes through the table,
 * also into the current window's copy for the window-level lines. optionsGet reads values back and
 * turns negative lines into window or screen rows. wGetOption and windowVirtualKey are lookups
 * over the same table. rts_optionsSet pops the OPTIONS statement's pairs, applies the defaults
 * once, then stores each pair, with lines turned from 1-based to 0-based.
 */
#include "screen/options.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "foundation/msg.h"
#include "pcode/help.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/errors.h"
#include "runtime/status.h"
#include "screen/window.h"
#include "sql/sqlback.h"

Options Options::globOptions;

namespace {

// The options, one row each in code order: the word of the set that holds
// it, its default, whether each window keeps its own value, and its key
// for TovWindow::wGetOption (null: not asked that way).
class OptionRow {
public:
    int code;
    int word;
    int fallback;
    bool windowLevel;
    const char* key;
};

// As an int16_t this is -32768 and stays negative in the int fallback; windowDisplayYX recognises
// its low 16 bits, 0x8000, as a request for the display attribute option.
constexpr int16_t ATTRIBUTE_NONE = static_cast<int16_t>(0x8000);

// Table order is the order in which optionsSetDefault applies the defaults; a line default of -1
// counts from the bottom, so the comment line defaults to the window's last row.
constexpr OptionRow optionRows[] = {
    {OPT_MESSAGE_LINE, 9, 1, true, "messageline"},
    {OPT_PROMPT_LINE, 10, 0, true, nullptr},
    {OPT_MENU_LINE, 11, 0, true, "menuline"},
    {OPT_COMMENT_LINE, 12, -1, true, "commentline"},
    {OPT_ERROR_LINE, 7, -1, false, "errorline"},
    {OPT_FORM_LINE, 13, 2, true, "formline"},
    {OPT_INSERT_KEY, 0, 3000, false, "insertkey"},
    {OPT_DELETE_KEY, 1, 3001, false, "deletekey"},
    {OPT_NEXT_KEY, 2, 3002, false, "nextkey"},
    {OPT_PREVIOUS_KEY, 3, 3003, false, "previouskey"},
    {OPT_ACCEPT_KEY, 4, 27, false, "acceptkey"},
    {OPT_HELP_KEY, 5, 23, false, "helpkey"},
    {OPT_ABORT_KEY, 6, 3, false, "abortkey"},
    {OPT_INPUT_WRAP, 14, 0, false, "inputwrap"},
    {OPT_SQL_INTERRUPT, 16, 0, false, "sqlinterrupt"},
    {OPT_FIELD_ORDER, 15, 1, false, "fieldorder"},
    {OPT_ATTRIBUTE, 17, ATTRIBUTE_NONE, false, nullptr},
    {OPT_DISPLAY_ATTRIBUTE, 18, ATTRIBUTE_NONE, false, nullptr},
};
static_assert(std::size(optionRows) == 18, "codes 0-5, 7-17 and 19");

// Linear search; codes without a row (6, 18, anything negative or above 19) give null, which
// optionsSet and optionWord treat as no option.
const OptionRow* rowOf(int code) {
    for (const OptionRow& r : optionRows)
        if (r.code == code)
            return &r;
    return nullptr;
}

// Reads the global set, not a window's copy, so key options are the same in every window.
int globalWord(int code) { return Options::globOptions.words[rowOf(code)->word]; }

// Maps key to action when it is the option key of code.
bool keyIs(int key, int code) { return key == globalWord(code); }

// Set by the first optionsSetDefault and cleared only by optionsReset.
bool defaultsSet = false;

}  // namespace

void optionsReset() {
    defaultsSet = false;
    // Window copies keep their values; only the global words go back to 0.
    std::fill(Options::globOptions.words, Options::globOptions.words + OPTION_WORDS, 0);
}

int optionsSetDefault() {
    if (defaultsSet)
        return 0;
    defaultsSet = true;
    // Defaults go through optionsSet, so the current window's copy and the SQL interrupt setting
    // are updated as well.
    for (const OptionRow& r : optionRows)
        optionsSet(r.code, r.fallback);
    return 1;
}

int optionsSet(int code, int value) {
    const OptionRow* r = rowOf(code);
    if (!r)
        return 0;
    // Without a current window a line option reaches only the global set.
    if (r->windowLevel && currWindow)
        currWindow->options[r->word] = value;
    Options::globOptions.words[r->word] = value;
    if (code == OPT_SQL_INTERRUPT)
        SqlBack::setInterrupt(value);
    return 0;
}

int optionsGet(int code) {
    const OptionRow* r = rowOf(code);
    // Every code reads 0 while no window is current, the global ones included.
    if (!currWindow || !r)
        return 0;
    if (r->windowLevel) {
        int v = currWindow->options[r->word];
        // Example: height 24 and a comment line of -1 give 23; a stored 30 is capped to 23.
        if (v < 0)
            v += currWindow->height;
        return v > currWindow->height - 1 ? currWindow->height - 1 : v;
    }
    int v = Options::globOptions.words[r->word];
    // The error line is measured against windowScreen rather than the current window and is not
    // capped.
    if (code == OPT_ERROR_LINE && v < 0 && windowScreen)
        v += windowScreen->height;
    return v;
}

int windowVirtualKey(int key) {
    static constexpr int actions[][2] = {
        {OPT_ACCEPT_KEY, 2016}, {OPT_NEXT_KEY, 2005},   {OPT_PREVIOUS_KEY, 2006},
        {OPT_HELP_KEY, 2008},   {OPT_DELETE_KEY, 2015}, {OPT_INSERT_KEY, 2014},
    };
    // When two option keys are bound to the same key, the first action in this order wins, so
    // accept beats next page.
    for (const auto& a : actions)
        if (keyIs(key, a[0]))
            return a[1];
    return key;
}

int* optionWord(int* words, int code) {
    const OptionRow* r = rowOf(code);
    return r ? words + r->word : nullptr;
}

int optionOfKey(const char* key, bool& line) {
    line = false;
    if (!key)
        return -1;
    for (const OptionRow& r : optionRows)
        if (r.key && std::strcmp(r.key, key) == 0) {
            // Codes 0 to 5 are the line options, the error line among them, whose values
            // wGetOption shows 1-based.
            line = r.code <= OPT_FORM_LINE;
            return r.code;
        }
    return -1;
}

const char* TovWindow::wGetOption(const char* key) {
    // The returned text lives in this static buffer and is overwritten by the next call.
    static char text[64];
    if (!key)
        return nullptr;
    int v;
    if (std::strcmp(key, "name") == 0)
        return name.isNull() ? "" : name.get();
    // Window position is kept 0-based and reported 1-based.
    if (std::strcmp(key, "x") == 0)
        v = column + 1;
    else if (std::strcmp(key, "y") == 0)
        v = line + 1;
    else if (std::strcmp(key, "width") == 0)
        v = width;
    else if (std::strcmp(key, "height") == 0)
        v = height;
    else if (std::strcmp(key, "border") == 0)
        v = border;
    else {
        bool isLine;
        int code = optionOfKey(key, isLine);
        if (code < 0)
            return nullptr;
        // Example: a form line stored as 2 is reported as 3.
        v = optionsGet(code) + (isLine ? 1 : 0);
    }
    std::strcpy(text, i2a(v));
    return text;
}

namespace {

// Stores a failure in status and raises it.
void raise(int code) {
    // status is set before raising so that the handler sees the code.
    status = code;
    exeptionRaise(EXC_ERROR, code);
}

}  // namespace

int rts_optionsSet(int nargs) {
    builtinArgs(nargs, 1, "r_window", 109);
    ArgList pairs;
    op_popArg_ArgList(pairs);
    optionsSetDefault();
    int attribute = 0, displayAttribute = 0;  // each OPTIONS statement starts afresh
    // pairs yields a code field and then a value field; a null code, or a code without a value,
    // ends the list.
    for (Field* c = *pairs; c; c = *++pairs) {
        int code = c->the_short();
        Field* v = *++pairs;
        if (!v)
            break;
        int16_t value = v->the_short();
        switch (code) {
            case OPT_MESSAGE_LINE:
            case OPT_PROMPT_LINE:
            case OPT_MENU_LINE:
            case OPT_COMMENT_LINE:
            case OPT_FORM_LINE:
                if (int rc = windowConnect()) {
                    raise(rc);
                    return 0;
                }
                optionsSet(code, value - 1);
                break;
            case OPT_ERROR_LINE:
                // The error line is global only, so no window connection is needed.
                optionsSet(code, value - 1);
                break;
            case 17:
            case 18:
                // Attribute values are OR-ed together within this statement, and the accumulated
                // bits replace the stored option each time.
                attribute |= value;
                optionsSet(OPT_ATTRIBUTE, attribute);
                break;
            case 19:
            case 20:
                displayAttribute |= value;
                optionsSet(OPT_DISPLAY_ATTRIBUTE, displayAttribute);
                break;
            case 21:
                // The help file opens at once; on failure its name goes into the form message
                // before WND_ERR_HELP_FILE is raised.
                if (Help::helpOpen(v->tmpChar(0)) != 0) {
                    rtsSetFormMsg(v->tmpChar(0));
                    raise(WND_ERR_HELP_FILE);
                    return 0;
                }
                break;
            case OPT_INPUT_WRAP:
            case OPT_SQL_INTERRUPT:
            case OPT_FIELD_ORDER:
                optionsSet(code, value);
                break;
            // The remaining codes, the keys among them, need a connected window; a code without a
            // table row is passed on and ignored by optionsSet.
            default:
                if (int rc = windowConnect()) {
                    raise(rc);
                    return 0;
                }
                optionsSet(code, value);
                break;
        }
    }
    return 0;
}

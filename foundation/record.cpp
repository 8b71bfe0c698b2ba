/*
 * Reads and writes record lines. xreadArgs first checks the format letters against the typed
 * arguments, then reads one line, splits it with mystrtok and converts each field into the
 * argument its letter names. xwriteArgs works the other way: it escapes text with myfputs and
 * joins the fields with "^". mystrtok keeps its position in tokPos between calls, so only one line
 * can be split at a time. Number fields are read in base 10 and clamped to the 32-bit range before
 * they are narrowed.
 */
#include "foundation/record.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/msg.h"

// Scan position of mystrtok inside the current line.
static char* tokPos = nullptr;

char* mystrtok(char* line) {
    // The returned pointer is writable, so this buffer is reset before each return; a caller that
    // wrote into it earlier cannot leak text into later empty fields.
    static char empty[1] = "";
    if (line != nullptr)
        tokPos = line;
    if (tokPos == nullptr || *tokPos == '\0') {
        empty[0] = '\0';
        return empty;
    }
    char* field = tokPos;
    char* out = tokPos;
    char* p = tokPos;
    // Escapes are resolved in place, with out trailing p. For the line "ab\^c^d" the calls return
    // "ab^c", then "d", then "".
    while (*p != '\0' && *p != '^') {
        // A backslash that is the last character of the line is kept as a plain backslash.
        if (*p == '\\' && p[1] != '\0')
            p++;  // the escaped character is taken as it is
        *out++ = *p++;
    }
    // The next position is taken before the zero is written. Without escapes, out equals p, and
    // the zero would overwrite the "^" being tested.
    tokPos = *p == '^' ? p + 1 : p;
    *out = '\0';
    return field;
}

void myfputs(const char* text, FILE* f) {
    // The escaping mirrors mystrtok, so a text reads back unchanged; "a^b" is written as "a\^b".
    for (const char* p = text; *p != '\0'; p++) {
        if (*p == '\\' || *p == '^')
            putc('\\', f);
        putc(*p, f);
    }
}

// One line without its newline; false at end of file. A line longer than
// RECORD_LINE_MAX is consumed and reported through tooLong.
static bool readLine(FILE* f, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    int c = getc(f);
    if (c == EOF)
        return false;
    // Past RECORD_LINE_MAX the characters are dropped, but the loop still runs to the newline, so
    // the next read starts at the next record. A last line without a newline is still returned.
    while (c != EOF && c != '\n') {
        if (line.size() < RECORD_LINE_MAX)
            line += static_cast<char>(c);
        else
            tooLong = true;
        c = getc(f);
    }
    return true;
}

static long toNumber(const char* field) {
    errno = 0;
    long v = strtol(field, nullptr, 10);
    // "99999999999" gives INT32_MAX; a field with no digits gives 0.
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return v;
}

// Checks letter and argument before anything is touched.
static bool matches(char letter, const RecordArg& a, bool writing) {
    switch (letter) {
        case 'C':
            return a.type == RecordArg::Text;
        case 'U':
            return a.type == RecordArg::Uni;
        case 'S':
            return !writing && a.type == RecordArg::Uni;
        case 'd':
            return a.type == RecordArg::Int32;
        case 'h':
            return a.type == RecordArg::Int16;
        case 'u':
            return a.type == RecordArg::UInt16;
        default:
            return false;
    }
}

static void checkArgs(const char* fmt, const RecordArg* args, size_t nargs, bool writing) {
    size_t n = strlen(fmt);
    for (size_t i = 0; i < n; i++) {
        // The arguments are checked before anything is read, so a bad call touches nothing. The
        // internal-error codes differ between reading and writing.
        if (i >= nargs || args[i].p == nullptr)
            msgInternalError("u_symbol", writing ? 155 : 118);
        if (!matches(fmt[i], args[i], writing))
            msgInternalError("u_symbol", writing ? 178 : 142);
    }
    // More arguments than letters are refused as well.
    if (nargs > n)
        msgInternalError("u_symbol", writing ? 178 : 142);
}

// "S" fields: outer double quotes dropped, inner ones turned into blanks.
static void unquote(char* field) {
    // The move includes the terminator. For "\"a\"b\"" the quotes are stripped to give a"b, and
    // the inner quote then becomes a blank: "a b".
    if (*field == '"')
        memmove(field, field + 1, strlen(field));
    size_t n = strlen(field);
    if (n > 0 && field[n - 1] == '"')
        field[--n] = '\0';
    for (char* p = field; *p != '\0'; p++)
        if (*p == '"')
            *p = ' ';
}

int xreadArgs(FILE* f, const char* fmt, const RecordArg* args, size_t nargs) {
    checkArgs(fmt, args, nargs, false);
    std::string line;
    bool tooLong;
    if (!readLine(f, line, tooLong))
        return 0;
    if (tooLong)
        return -1;
    char* field = mystrtok(line.data());
    // Past the end of the line mystrtok yields "", so missing fields read as null, an empty UniStr
    // or 0, and extra fields are never asked for.
    for (size_t i = 0; fmt[i] != '\0'; i++, field = mystrtok(nullptr)) {
        const RecordArg& a = args[i];
        switch (fmt[i]) {
            case 'C':
                *static_cast<const char**>(a.p) =
                    *field != '\0' ? CSymbol::uniqueStr(field) : nullptr;
                break;
            case 'S':
                unquote(field);
                [[fallthrough]];
            case 'U':
                *static_cast<UniStr*>(a.p) = *field != '\0' ? UniStr(field) : UniStr();
                break;
            case 'd':
                *static_cast<int32_t*>(a.p) = static_cast<int32_t>(toNumber(field));
                break;
            case 'h':
                *static_cast<int16_t*>(a.p) = static_cast<int16_t>(toNumber(field));
                break;
            case 'u':
                *static_cast<uint16_t*>(a.p) = static_cast<uint16_t>(toNumber(field));
                break;
        }
    }
    return 1;
}

int xwriteArgs(FILE* f, const char* fmt, const RecordArg* args, size_t nargs) {
    checkArgs(fmt, args, nargs, true);
    // A "^" goes before every field except the first; null text still writes an empty field.
    for (size_t i = 0; fmt[i] != '\0'; i++) {
        if (i > 0)
            putc('^', f);
        const RecordArg& a = args[i];
        switch (fmt[i]) {
            case 'C': {
                const char* text = *static_cast<const char**>(a.p);
                if (text != nullptr)
                    myfputs(text, f);
                break;
            }
            case 'U': {
                const char* text = static_cast<UniStr*>(a.p)->get();
                if (text != nullptr)
                    myfputs(text, f);
                break;
            }
            case 'd':
                fprintf(f, "%d", *static_cast<int32_t*>(a.p));
                break;
            case 'h':
                fprintf(f, "%hd", *static_cast<int16_t*>(a.p));
                break;
            case 'u':
                fprintf(f, "%hu", *static_cast<uint16_t*>(a.p));
                break;
        }
    }
    putc('\n', f);
    // ferror is sticky, so an error from an earlier write on the same stream also gives 0.
    return ferror(f) != 0 ? 0 : 1;
}

/*
 * Evaluates a colour-condition code, a postfix program of two-character "%" commands, against a
 * field's value. It returns the attribute number of the first "%C" whose condition is true.
 * Operand commands push CondValues onto a stack: the value, a text, a short number or today's
 * date. "%n" and "%N" turn the top value into a null test. Binary operators pop the right operand
 * and leave their three-valued result in the left one's boolean. "%C" pops a truth and returns its
 * number when that truth is 1. A malformed command reports an internal error and returns 0; too
 * few operands return 0 without one.
 */
#include "dialogs/colorcond.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <string>

#include "foundation/msg.h"
#include "values/date.h"
#include "values/field.h"
#include "values/matches.h"

namespace {

// A value on the stack of a colour condition: the field's variable, a
// text or a number of its own storage, or a boolean result.
struct CondValue {
    // Storage for the short that "%d" stores or the date that "%t" stores; the value's Field
    // points into it.
    alignas(16) char store[8] = {};
    std::string text;
    // Describes the text of a "%s" as a TY_char of the text's length, so that f can compare it
    // like a field.
    FieldType textType{};
    Field f{nullptr, nullptr};
    int boolean = -2;  // -2: not a boolean; else 1, 0 or NULL_BOOL
};

// Turns a three-way comparison result into the truth of op, and passes NULL_BOOL through. 'l'
// means <= and any letter not listed acts as 'g'. Example: c = -1 with 'l' gives 1.
int cmpTruth(int c, char op) {
    if (c == NULL_BOOL)
        return NULL_BOOL;
    switch (op) {
        case '=':
            return c == 0;
        case '!':
            return c != 0;
        case '<':
            return c < 0;
        case 'l':
            return c <= 0;
        case '>':
            return c > 0;
        default:  // 'g'
            return c >= 0;
    }
}

// A boolean set by an operator or a null test wins; otherwise the Field's own truth is used, and a
// value without data is unknown.
int truthOf(const CondValue& v) {
    if (v.boolean != -2)
        return v.boolean;
    return v.f.data ? v.f.isTrue() : NULL_BOOL;
}

}  // namespace

int colorCondition(const char* code, const Field& value) {
    // A deque keeps the values in place while the stack grows, so that a
    // value's Field may point into its own storage.
    std::deque<CondValue> stack;
    for (const char* p = code; p && *p;) {
        if (*p != '%' || p[1] == '\0') {
            msgInternalError("i_edit", 464);
            return 0;
        }
        char op = p[1];
        p += 2;
        switch (op) {
            case 'V':
                // The value's Field is pushed as it is, so it refers to the caller's storage.
                stack.emplace_back().f = value;
                break;
            case 's': {
                // The text runs to the next single '%'; the form compiler
                // doubles a '%' of the text itself.
                CondValue& v = stack.emplace_back();
                // Example: "50%%off%C3" collects the text "50%off" and stops at "%C"; each doubled
                // '%' adds one '%' and skips its partner.
                for (; *p && !(*p == '%' && p[1] != '%'); p++) {
                    v.text += *p;
                    if (*p == '%')
                        p++;
                }
                size_t n = v.text.size();
                v.textType = FieldType{TY_char, static_cast<int32_t>(n), 0, nullptr, nullptr};
                v.f = Field{v.text.data(), &v.textType};
                break;
            }
            case 'd': {
                int n = 0;
                bool negative = *p == '-';
                if (negative)
                    p++;
                while (std::isdigit(static_cast<unsigned char>(*p)))
                    n = std::min(n * 10 + (*p++ - '0'), 32767);
                CondValue& v = stack.emplace_back();
                fieldStore<int16_t>(v.store, static_cast<int16_t>(negative ? -n : n));
                v.f = Field{v.store, &Field::FT_short};
                break;
            }
            case 't': {
                CondValue& v = stack.emplace_back();
                fieldStore<int32_t>(v.store, dateSysDate());
                v.f = Field{v.store, &Field::FT_Date};
                break;
            }
            case 'n':
            case 'N': {
                if (stack.empty())
                    return 0;
                CondValue& v = stack.back();
                // A value without data counts as null.
                int null = v.f.data ? v.f.isNull() : 1;
                v.boolean = op == 'n' ? null : !null;
                break;
            }
            case '=':
            case '!':
            case '<':
            case 'l':
            case '>':
            case 'g':
            case 'm':
            case 'M':
            case '&':
            case '|': {
                // Too few operands end the evaluation with 0 and no internal error.
                if (stack.size() < 2)
                    return 0;
                CondValue& right = stack.back();
                CondValue& left = stack[stack.size() - 2];
                int r;
                if (op == '&' || op == '|') {
                    int a = truthOf(left), b = truthOf(right);
                    bool unknown = a == NULL_BOOL || b == NULL_BOOL;
                    if (op == '&')
                        r = (a == 0 || b == 0) ? 0 : unknown ? NULL_BOOL : 1;
                    else
                        r = (a == 1 || b == 1) ? 1 : unknown ? NULL_BOOL : 0;
                } else if (!left.f.data || !right.f.data) {
                    r = NULL_BOOL;
                } else if (op == 'm' || op == 'M') {
                    if (left.f.isNull() || right.f.isNull()) {
                        r = NULL_BOOL;
                    } else {
                        // Both sides are taken as text and the right one is the pattern, with '\\'
                        // as its escape. strmatch gives 0 on a match, and 'M' negates the result.
                        std::string text = left.f.tmpChar(0);
                        std::string pattern = right.f.tmpChar(0);
                        int m = strmatch(pattern.c_str(), text.c_str(), '\\') == 0;
                        r = op == 'm' ? m : !m;
                    }
                } else {
                    r = cmpTruth(fieldCmp(&left.f, &right.f), op);
                }
                // The result replaces the two operands: the right one is popped and the left one
                // takes the boolean.
                stack.pop_back();
                stack.back().boolean = r;
                break;
            }
            case 'C': {
                int n = 0;
                while (std::isdigit(static_cast<unsigned char>(*p)))
                    n = std::min(n * 10 + (*p++ - '0'), 0xFFFF);
                if (stack.empty())
                    return 0;
                int truth = truthOf(stack.back());
                stack.pop_back();
                // Only a true condition returns. A false or unknown one goes on to the next
                // command, so the first "%C" that holds decides.
                if (truth == 1)
                    return n;
                break;
            }
            default:
                msgInternalError("i_edit", 464);
                return 0;
        }
    }
    // Reached when the code runs out without any condition holding, or when code is null.
    return 0;
}

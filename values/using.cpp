// The USING picture layout of a number.
#include "values/using.h"

#include "values/mydec.h"

#include <cstring>

bool usingIsSignPlace(char c) { return c == '(' || c == '+' || c == '-'; }

bool usingIsPlace(char c) {
    return c == '#' || c == '&' || c == '*' || c == '<' || c == '$' || usingIsSignPlace(c);
}

namespace {

// What a leading sign position shows.
char signShown(char position, bool negative) {
    // Only a '(' place shows an opening parenthesis and only a '+' place shows a plus. Any other
    // position shows a minus for a negative number and a blank otherwise.
    switch (position) {
        case '(':
            return negative ? '(' : ' ';
        case '+':
            return negative ? '-' : '+';
        default:
            return negative ? '-' : ' ';
    }
}

// What a leading digit position shows (sign positions excluded).
char fillShown(char position) {
    // '<' is only a marker here: picture() drops every '<' from the finished text, so those places
    // take no room. '#', '$' and any other character give a blank.
    switch (position) {
        case '&':
            return '0';
        case '*':
            return '*';
        case '<':
            return '<';
        default:
            return ' ';
    }
}

// Overflow shows as a run of '*' as long as the picture, cut to the width; with no room it writes
// nothing and returns 0.
int overflowRun(char* out, int width, int pictureLen) {
    int n = width < pictureLen ? width : pictureLen;
    if (n <= 0)
        return 0;
    std::memset(out, '*', static_cast<size_t>(n));
    return n;
}

}  // namespace

int MyDec::picture(char* out, int width, const char* pic, int intPositions) const {
    if (!pic)
        return 0;
    int picLen = static_cast<int>(std::strlen(pic));
    if (width <= 0)
        return 0;
    // For a number below one this is zero or negative, e.g. 0.05 (digit "5", exponent -1) gives
    // -1.
    int intDigits = count == 0 ? 0 : exponent;
    // A number with more integer digits than the picture has integer places does not fit, and
    // neither does one that failed to convert.
    if (bad || intDigits > intPositions)
        return overflowRun(out, width, picLen);

    bool negative = sign == 0 && count > 0;
    // The digit index of the number shown at the first place; places with a negative index lead
    // the number. E.g. 123 in five integer places starts at -2, so two places take fill or sign
    // before the "1".
    long index = static_cast<long>(intDigits) - intPositions;
    bool fraction = false, nonZeroShown = false, floatingCurrency = false;
    int firstDigitAt = -1, pointAt = -1, len = 0;
    // Output places that show a floating sign (only the last one stays).
    int lastSignAt = -1;
    bool anySignPosition = false;
    for (int i = 0; i < picLen; i++) {
        // Every picture character writes exactly one output character, so a picture longer than
        // the width always ends in the overflow run.
        if (len >= width)
            return overflowRun(out, width, picLen);
        char c = pic[i];
        char shown;
        if (usingIsSignPlace(c) && !fraction)
            anySignPosition = true;
        if (usingIsPlace(c)) {
            if (c == '$')
                floatingCurrency = true;
            if (index >= 0) {
                shown = index < count ? digits[index] : '0';
                if (shown != '0')
                    nonZeroShown = true;
                if (firstDigitAt < 0 && !fraction)
                    firstDigitAt = len;
            } else if (fraction) {
                // These are the zeros between the point and the first significant digit, as in
                // .05.
                shown = '0';
            } else if (usingIsSignPlace(c)) {
                // A floating sign: each leading sign place that shows something blanks the one
                // before it, so the sign ends up beside the number, e.g. "---#" with -5 gives "
                // -5".
                shown = signShown(c, negative);
                if (shown != ' ') {
                    if (lastSignAt >= 0)
                        out[lastSignAt] = ' ';
                    lastSignAt = len;
                }
            } else {
                shown = fillShown(c);
                if (c == '&' && firstDigitAt < 0)
                    firstDigitAt = len;  // a leading zero is a digit too
            }
            // The index also advances in the fraction, so places past the last digit show trailing
            // zeros.
            index++;
        } else if (c == ',') {
            // After a nonzero digit the separator shows; before one it takes the fill of its run,
            // so no separator stands among leading blanks or zeros.
            if (nonZeroShown) {
                shown = format.thousandsChar();
            } else {
                // The fill of the nearest earlier digit position; after
                // sign positions only, the sign itself when the sign run
                // goes on behind the separator.
                shown = ' ';
                bool found = false;
                for (int k = i - 1; k >= 0 && !found; k--) {
                    char p = pic[k];
                    if (usingIsPlace(p) && !usingIsSignPlace(p)) {
                        shown = fillShown(p);
                        found = true;
                    }
                }
                if (!found && anySignPosition && i + 1 < picLen && usingIsSignPlace(pic[i + 1])) {
                    char s = '\0';
                    for (int k = i - 1; k >= 0 && !s; k--)
                        if (usingIsSignPlace(pic[k]))
                            s = pic[k];
                    // The sign run goes on only when the same sign character stands on both sides
                    // of the separator.
                    if (s == pic[i + 1]) {
                        shown = signShown(s, negative);
                        if (shown != ' ') {
                            if (lastSignAt >= 0)
                                out[lastSignAt] = ' ';
                            lastSignAt = len;
                        }
                    }
                }
            }
        } else if (c == '.') {
            shown = format.decimalChar();
            if (pointAt < 0)
                pointAt = len;
            fraction = true;
        } else if (c == ')') {
            // A blank stands in when the number is not negative, so the width stays the same.
            shown = negative ? ')' : ' ';
        } else {
            shown = c;
        }
        out[len++] = shown;
    }

    // A negative number whose sign places were all taken by digits would
    // read as positive: it does not fit.
    if (negative && anySignPosition && lastSignAt < 0)
        return overflowRun(out, width, picLen);

    if (floatingCurrency) {
        // The currency text replaces the one character just left of the first digit, or left of
        // the point, or left of the last character when neither was written. A front text of three
        // characters therefore widens the output by two.
        int anchor = firstDigitAt >= 0 ? firstDigitAt : (pointAt >= 0 ? pointAt : len - 1);
        int place = anchor - 1;
        const char* front = format.front();
        if (front && *front) {
            // No place left of the first digit: the number does not fit.
            if (place < 0)
                return overflowRun(out, width, picLen);
            int frontLen = static_cast<int>(std::strlen(front));
            if (len + frontLen - 1 > width)
                return overflowRun(out, width, picLen);
            std::memmove(out + place + frontLen, out + place + 1,
                         static_cast<size_t>(len - place - 1));
            std::memcpy(out + place, front, static_cast<size_t>(frontLen));
            len += frontLen - 1;
        } else if (place >= 0) {
            // Without a front text that place is removed, and the rest moves one to the left.
            std::memmove(out + place, out + place + 1, static_cast<size_t>(len - place - 1));
            len--;
        }
    }

    // Removing the '<' markers closes up the places they held, and the returned length counts only
    // the characters kept.
    int kept = 0;
    for (int i = 0; i < len; i++)
        if (out[i] != '<')
            out[kept++] = out[i];
    return kept;
}

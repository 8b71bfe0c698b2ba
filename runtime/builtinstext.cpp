#include "runtime/builtinstext.h"

#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "values/matches.h"

namespace {

enum Pattern { MATCHES, LIKE };

// value MATCHES/LIKE pattern [ESCAPE e]: both texts at full width; an
// empty (NULL) one gives NULL.
int patternTest(int nargs, int want, int line, Pattern kind, bool negate) {
    builtinArgs(nargs, want, "r_tov", line);
    char escape = '\\';
    if (want == 3) {
        char* e;
        op_popArg_charP(e);
        escape = e[0];
    }
    char* pattern;
    char* value;
    op_popArg_charP(pattern);
    op_popArg_charP(value);
    if (!pattern[0] || !value[0]) {
        op_pushNull();
        return 1;
    }
    int miss = kind == LIKE ? strlike(pattern, value, escape) : strmatch(pattern, value, escape);
    op_pushVal_short((miss == 0) != negate ? 1 : 0);
    return 1;
}

}  // namespace

int rts_matches(int nargs) { return patternTest(nargs, 2, 36, MATCHES, false); }
int rts_notMatches(int nargs) { return patternTest(nargs, 2, 37, MATCHES, true); }
int rts_matchesEsc(int nargs) { return patternTest(nargs, 3, 38, MATCHES, false); }
int rts_notMatchesEsc(int nargs) { return patternTest(nargs, 3, 39, MATCHES, true); }
int rts_like(int nargs) { return patternTest(nargs, 2, 41, LIKE, false); }
int rts_notLike(int nargs) { return patternTest(nargs, 2, 42, LIKE, true); }
int rts_likeEsc(int nargs) { return patternTest(nargs, 3, 43, LIKE, false); }
int rts_notLikeEsc(int nargs) { return patternTest(nargs, 3, 44, LIKE, true); }

// ASCII n: the one-character text of code n, a blank for 0. A code that
// is no character (NULL, negative, above 255) gives a NULL text.
int rts_ascii(int nargs) {
    builtinArgs(nargs, 1, "r_tov", 46);
    Field* f;
    op_popArg_FieldP(f);
    int32_t code = f->isNull() ? -1 : f->the_long();
    if (code < 0 || code > 255) {
        stPushChars("", 0);
        return 1;
    }
    char c = code == 0 ? ' ' : static_cast<char>(code);
    stPushChars(&c, 1);
    return 1;
}

int length(int nargs) {
    builtinArgs(nargs, 1, "r_sys", 46);
    Field* f;
    op_popArg_FieldP(f);
    op_pushVal_long(f->length());
    return 1;
}

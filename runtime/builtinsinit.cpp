#include "runtime/builtinsinit.h"

#include <cstring>
#include <string>

#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/status.h"
#include "values/matches.h"

namespace {

// The pieces of a text separated by "^", one per variable, taken in turn.
// A text with fewer pieces than variables gives empty pieces at its end.
class Pieces {
public:
    explicit Pieces(const char* text) : rest(text) {}
    // The next piece; false when the text is used up.
    bool next(std::string& piece) {
        if (!rest) {
            piece.clear();
            return false;
        }
        const char* cut = strchr(rest, '^');
        if (cut) {
            piece.assign(rest, size_t(cut - rest));
            rest = cut + 1;
        } else {
            piece = rest;
            rest = nullptr;
        }
        return true;
    }

private:
    const char* rest;
};

}  // namespace

int rts_initNull(int nargs) {
    builtinArgs(nargs, 1, "r_tov", 92);
    ArgList list;
    op_popArg_ArgList(list);
    for (Field* f = *list; f; f = *++list)
        f->initNull();
    return 0;
}

// Each variable against its INCLUDE list; the first value outside it
// raises -1321 and the rest are not tested. A variable without a list (an
// empty or a missing one) is not restricted.
int rts_validateLike(int nargs) {
    builtinArgs(nargs, 2, "r_tov", 108);
    ArgList list;
    op_popArg_ArgList(list);
    char* text;
    op_popArg_CharP(text);
    std::string lists(text);
    Pieces pieces(lists.c_str());
    std::string range;
    for (Field* f = *list; f; f = *++list) {
        if (!pieces.next(range))
            break;
        if (!range.empty() && !testRange(*f, range.c_str())) {
            exeptionRaise(EXC_ERROR, VALIDATE_ERR_NOT_INCLUDED);
            break;
        }
    }
    return 0;
}

// Each variable receives its default converted to its type; an empty or
// missing default makes it NULL.
int rts_initLike(int nargs) {
    builtinArgs(nargs, 2, "r_tov", 133);
    ArgList list;
    op_popArg_ArgList(list);
    char* text;
    op_popArg_CharP(text);
    std::string defaults(text);
    Pieces pieces(defaults.c_str());
    std::string piece;
    for (Field* f = *list; f; f = *++list) {
        pieces.next(piece);
        if (piece.empty()) {
            f->initNull();
            continue;
        }
        CField value;
        value.bind(piece.c_str(), int(piece.size()));
        if (int code = f->assign(&value))
            exeptionRaise(EXC_ERROR, code);
    }
    return 0;
}

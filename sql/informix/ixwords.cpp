// The server's words inside expressions that SQLite does not know.
#include "sql/informix/ixrewrite.h"

void ixExpressionWords(IxToks& toks, const IxSig& sig) {
    for (size_t k = 0; k < sig.size(); k++) {
        IxTok& t = toks[sig[k]];
        if (ixIsWord(t, "MATCHES"))
            t.out = "MATCH";
        else if (ixIsWord(t, "TODAY") && !(k + 1 < sig.size() && toks[sig[k + 1]].text == "(") &&
                 !(k > 0 && toks[sig[k - 1]].text == "."))
            t.out = "date('now','localtime')";
    }
}

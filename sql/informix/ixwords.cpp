// The server's words inside expressions that SQLite does not know.
#include <cstdlib>

#include "sql/informix/ixdates.h"
#include "sql/informix/ixrewrite.h"

namespace {

// A word alone: not a function's name, not a part of a dotted name.
bool bare(const IxToks& toks, const IxSig& sig, size_t k) {
    return !(k + 1 < sig.size() &&
             (ixIsPunct(toks[sig[k + 1]], "(") || ixIsPunct(toks[sig[k + 1]], "."))) &&
           !(k > 0 && ixIsPunct(toks[sig[k - 1]], "."));
}

// DECODE(e, s1, r1, ..., [d]) at k: CASE e WHEN s1 THEN r1 ... ELSE d END
// (e is read once, so a parameter in it is bound once).
void decode(IxToks& toks, const IxSig& sig, size_t k) {
    size_t close = 0;
    auto args = ixElements(toks, sig, k + 1, close);
    if (args.size() < 3 || close >= sig.size())
        return;  // SQLite reports the function it does not know
    toks[sig[k]].out = "CASE";
    toks[sig[k + 1]].out = " (";
    for (size_t i = 1; i < args.size(); i++) {
        const char* word =
            i % 2 == 1 ? (i + 1 < args.size() ? ") WHEN (" : ") ELSE (") : ") THEN (";
        toks[sig[args[i].first - 1]].out = word;  // the comma before the argument
    }
    toks[sig[close]].out = ") END";
}

// column[m,n] and column[m] at k (the brackets) after a name: the
// characters m to n, counted from 1.
void substring(IxToks& toks, const IxSig& sig, size_t k) {
    IxTok& t = toks[sig[k]];
    if (t.kind != IxToken::Name || t.text.front() != '[' || k == 0 ||
        toks[sig[k - 1]].kind != IxToken::Word)
        return;
    std::string text(t.text);  // read up to its end
    char* end = nullptr;
    long m = std::strtol(text.c_str() + 1, &end, 10);
    long n = m;
    while (*end == ' ')
        end++;
    if (*end == ',')
        n = std::strtol(end + 1, &end, 10);
    while (*end == ' ')
        end++;
    if (*end != ']' || end[1] != '\0' || m < 1 || n < m)
        return;  // SQLite reports what it cannot read
    size_t start = k - 1;
    if (start >= 2 && ixIsPunct(toks[sig[start - 1]], "."))
        start -= 2;
    toks[sig[start]].out = "substr(" + toks[sig[start]].out;
    t.out = ", " + std::to_string(m) + ", " + std::to_string(n - m + 1) + ")";
}

}  // namespace

void ixExpressionWords(IxToks& toks, const IxSig& sig) {
    for (size_t k = 0; k < sig.size(); k++) {
        IxTok& t = toks[sig[k]];
        bool call = k + 1 < sig.size() && ixIsPunct(toks[sig[k + 1]], "(");
        if (ixIsWord(t, "MATCHES"))
            t.out = "MATCH";
        else if (ixIsWord(t, "TODAY") && bare(toks, sig, k))
            t.out = IX_TODAY_SQL;
        else if (ixIsWord(t, "USER") && bare(toks, sig, k) && ixInValue(toks, sig, k))
            t.out = "user()";
        else if (ixIsWord(t, "NVL") && call)
            t.out = "ifnull";
        else if (ixIsWord(t, "DECODE") && call)
            decode(toks, sig, k);
        else if (t.kind == IxToken::Name)
            substring(toks, sig, k);
    }
}

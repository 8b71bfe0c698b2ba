/*
 * Breaks a statement into tokens that each keep their original text and the text to be written,
 * then gives the rewrite steps helpers over those tokens. Steps work by position, meaning an index
 * into the significant tokens that ixSignificant lists. They read text, change only out through
 * ixClear or ixDrop, and ixWritten joins every out into the result. A sig is only valid for the
 * tokens it was made from.
 */
#include "sql/informix/ixrewrite.h"

#include <strings.h>
#include <cctype>
#include <cstring>

// A comment becomes a Space token written as one blank, so steps skip it while text still holds
// the comment.
IxTok::IxTok(Kind k, const char* p, size_t n)
    : kind(k == Comment ? Space : k),
      text(p, n),
      out(k == Comment ? std::string_view(" ") : std::string_view(p, n)),
      word(k == Word ? ixWordNumber(p, n) : 0) {}

// Reusing out keeps its allocated room, and own is released because text now views the new
// characters.
void IxTok::assign(Kind k, const char* p, size_t n) {
    kind = k == Comment ? Space : k;
    text = std::string_view(p, n);
    if (k == Comment)
        out.assign(1, ' ');
    else
        out.assign(p, n);
    word = k == Word ? ixWordNumber(p, n) : 0;
    own.reset();
}

IxToks ixTokens(const std::string& text) {
    // Read straight into tokens: every statement is rewritten here. (A
    // token per two characters is room enough for almost any statement.)
    IxToks toks;
    toks.reserve(text.size() / 2 + 2);
    IxScanner scan(text);
    IxSpan t;
    while (scan.next(t))
        toks.emplace_back(t.kind, text.data() + t.start, t.length);
    return toks;
}

// Tokens already present are reassigned and extra ones are erased. A 10-token vector refilled with
// a 6-token statement keeps the first 6 and drops 4.
void ixTokensInto(const std::string& text, IxToks& toks) {
    if (toks.capacity() == 0)
        toks.reserve(text.size() / 4 + 8);  // grows as the statement needs
    size_t used = 0;
    IxScanner scan(text);
    IxSpan t;
    for (; scan.next(t); used++) {
        if (used < toks.size())
            toks[used].assign(t.kind, text.data() + t.start, t.length);
        else
            toks.emplace_back(t.kind, text.data() + t.start, t.length);
    }
    toks.erase(toks.begin() + static_cast<std::ptrdiff_t>(used), toks.end());
}

// The view points into the heap string that own holds, so it stays valid when the token is moved.
IxTok ixToken(IxToken::Kind kind, const std::string& text) {
    auto own = std::make_unique<const std::string>(text);
    IxTok t(kind, own->data(), own->size());
    t.own = std::move(own);
    return t;
}

// Sums the sizes first so the result is allocated once, then copies each out in order.
std::string ixWritten(const IxToks& toks) {
    size_t size = 0;
    for (const IxTok& t : toks)
        size += t.out.size();
    std::string s(size, '\0');
    char* p = s.data();
    for (const IxTok& t : toks) {
        std::memcpy(p, t.out.data(), t.out.size());
        p += t.out.size();
    }
    return s;
}

IxSig ixSignificant(const IxToks& toks) {
    IxSig sig;
    ixSignificant(toks, sig);
    return sig;
}

void ixSignificant(const IxToks& toks, IxSig& sig) {
    sig.clear();
    sig.reserve(toks.size());
    for (size_t i = 0; i < toks.size(); i++)
        if (toks[i].kind != IxToken::Space)
            sig.push_back(i);
}

std::string ixPlainName(IxToken::Kind kind, std::string_view text) {
    // Only a Quoted token of at least two characters loses its first and last character.
    if (kind == IxToken::Quoted && text.size() >= 2)
        text = text.substr(1, text.size() - 2);
    // (Lowered where it is made, as ixLower does: a name per statement at
    // least comes here.)
    std::string name(text);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string ixPlainName(const IxTok& t) { return ixPlainName(t.kind, t.text); }

// Counts depth from k, which should be "(". For "( a ( b ) )" the depth goes 1, 2, 1, 0, returning
// position 5. Unbalanced input gives sig.size().
size_t ixClosing(const IxToks& toks, const IxSig& sig, size_t k) {
    int depth = 0;
    for (; k < sig.size(); k++) {
        const IxTok& t = toks[sig[k]];
        if (ixIsPunct(t, "("))
            depth++;
        else if (ixIsPunct(t, ")") && --depth == 0)
            return k;
    }
    return sig.size();
}

// For "(a, f(b, c), d)" at position 0, close is 11 and the elements are [1,2), [3,9) and [10,11).
std::vector<std::pair<size_t, size_t>> ixElements(const IxToks& toks, const IxSig& sig, size_t k,
                                                  size_t& close) {
    std::vector<std::pair<size_t, size_t>> out;
    out.reserve(8);  // one allocation for the lists most statements write
    close = ixClosing(toks, sig, k);
    int depth = 0;
    size_t from = k + 1;
    for (size_t j = k + 1; j < close; j++) {
        const IxTok& t = toks[sig[j]];
        if (ixIsPunct(t, "("))
            depth++;
        else if (ixIsPunct(t, ")"))
            depth--;
        else if (ixIsPunct(t, ",") && depth == 0) {
            out.push_back({from, j});
            from = j + 1;
        }
    }
    // Takes the last element, which has no comma after it, so "()" yields no elements.
    if (from < close)
        out.push_back({from, close});
    return out;
}

void ixClear(IxToks& toks, const IxSig& sig, size_t from, size_t to) {
    if (from >= sig.size() || to <= from)
        return;
    // The loop runs over token indexes, so blanks inside the range are cleared too. A to at or
    // past the end stops at the last significant token.
    size_t last = (to < sig.size() ? sig[to - 1] : sig.back()) + 1;
    for (size_t i = sig[from]; i < last; i++)
        toks[i].out.clear();
}

void ixDrop(IxToks& toks, size_t from, size_t to) {
    // from and to are token indexes, both inclusive, not positions.
    for (size_t i = from; i <= to && i < toks.size(); i++) {
        toks[i].kind = IxToken::Space;
        toks[i].word = 0;
        toks[i].out.clear();
    }
}

bool ixInValue(const IxToks& toks, const IxSig& sig, size_t k) {
    if (k > 0 && ixIsWord(toks[sig[k - 1]], "DEFAULT"))
        return true;
    static constexpr IxWordSet clauses = {"SELECT", "FROM",   "WHERE", "GROUP", "HAVING",
                                          "ORDER",  "VALUES", "SET",   "INTO",  "UNION"};
    // Scans backward, and the nearest clause word decides.
    for (size_t j = k; j-- > 0;) {
        const IxTok& t = toks[sig[j]];
        if (!ixIsAnyWord(t, clauses))
            continue;
        if (ixIsWord(t, "SET"))  // the column before "=" is no value
            return !(k + 1 < sig.size() && ixIsPunct(toks[sig[k + 1]], "="));
        return ixIsWord(t, "VALUES") || ixIsWord(t, "WHERE") || ixIsWord(t, "HAVING");
    }
    return false;
}

std::string ixSpanText(const IxToks& toks, const IxSig& sig, size_t from, size_t to,
                       bool rewritten) {
    std::string s;
    if (from >= to || to > sig.size())
        return s;
    // Runs over token indexes from the first position's token through the last, so the blanks
    // between them are included.
    for (size_t i = sig[from]; i <= sig[to - 1]; i++)
        s += rewritten ? toks[i].out : toks[i].text;
    return s;
}

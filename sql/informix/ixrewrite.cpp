#include "sql/informix/ixrewrite.h"

#include <strings.h>
#include <cctype>

IxToks ixTokens(const std::string& text) {
    // Built from the tokenizer's spans: every statement is rewritten here.
    std::vector<IxSpan> spans = ixTokenSpans(text);
    IxToks toks;
    toks.reserve(spans.size());
    for (const IxSpan& t : spans) {
        std::string written(text, t.start, t.length);
        if (t.kind == IxToken::Comment)
            toks.push_back({{IxToken::Space, std::move(written)}, " "});
        else
            toks.push_back({{t.kind, written}, std::move(written)});
    }
    return toks;
}

std::string ixWritten(const IxToks& toks) {
    size_t size = 0;
    for (const IxTok& t : toks)
        size += t.out.size();
    std::string s;
    s.reserve(size);
    for (const IxTok& t : toks)
        s += t.out;
    return s;
}

IxSig ixSignificant(const IxToks& toks) {
    IxSig sig;
    sig.reserve(toks.size());
    for (size_t i = 0; i < toks.size(); i++)
        if (toks[i].kind != IxToken::Space)
            sig.push_back(i);
    return sig;
}

bool ixIsWord(const IxTok& t, const char* word) {
    // Most words differ in their first letter already.
    return t.kind == IxToken::Word && (t.text[0] | 0x20) == (word[0] | 0x20) &&
           strcasecmp(t.text.c_str(), word) == 0;
}

bool ixIsAnyWord(const IxTok& t, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (ixIsWord(t, w))
            return true;
    return false;
}

bool ixIsName(const IxTok& t) {
    return t.kind == IxToken::Word || t.kind == IxToken::Quoted || t.kind == IxToken::Name;
}

bool ixIsPunct(const IxTok& t, const char* text) {
    // A sign's first character tells most apart.
    return t.kind == IxToken::Punct && t.text[0] == text[0] && t.text == text;
}

std::string ixPlainName(const IxTok& t) {
    std::string n = t.text;
    if (t.kind == IxToken::Quoted && n.size() >= 2)
        n = n.substr(1, n.size() - 2);
    return ixLower(n);
}

size_t ixClosing(const IxToks& toks, const IxSig& sig, size_t k) {
    int depth = 0;
    for (; k < sig.size(); k++) {
        const std::string& t = toks[sig[k]].text;
        if (toks[sig[k]].kind != IxToken::Punct)
            continue;
        if (t == "(")
            depth++;
        else if (t == ")" && --depth == 0)
            return k;
    }
    return sig.size();
}

std::vector<std::pair<size_t, size_t>> ixElements(const IxToks& toks, const IxSig& sig, size_t k,
                                                  size_t& close) {
    std::vector<std::pair<size_t, size_t>> out;
    close = ixClosing(toks, sig, k);
    int depth = 0;
    size_t from = k + 1;
    for (size_t j = k + 1; j < close; j++) {
        const IxTok& t = toks[sig[j]];
        if (t.kind != IxToken::Punct)
            continue;
        if (t.text == "(")
            depth++;
        else if (t.text == ")")
            depth--;
        else if (t.text == "," && depth == 0) {
            out.push_back({from, j});
            from = j + 1;
        }
    }
    if (from < close)
        out.push_back({from, close});
    return out;
}

void ixClear(IxToks& toks, const IxSig& sig, size_t from, size_t to) {
    if (from >= sig.size() || to <= from)
        return;
    size_t last = (to < sig.size() ? sig[to - 1] : sig.back()) + 1;
    for (size_t i = sig[from]; i < last; i++)
        toks[i].out.clear();
}

void ixDrop(IxToks& toks, size_t from, size_t to) {
    for (size_t i = from; i <= to && i < toks.size(); i++) {
        toks[i].kind = IxToken::Space;
        toks[i].out.clear();
    }
}

bool ixInValue(const IxToks& toks, const IxSig& sig, size_t k) {
    if (k > 0 && ixIsWord(toks[sig[k - 1]], "DEFAULT"))
        return true;
    static const char* const clauses[] = {"SELECT", "FROM",   "WHERE", "GROUP", "HAVING",
                                          "ORDER",  "VALUES", "SET",   "INTO",  "UNION"};
    for (size_t j = k; j-- > 0;) {
        const IxTok& t = toks[sig[j]];
        for (const char* c : clauses) {
            if (!ixIsWord(t, c))
                continue;
            if (ixIsWord(t, "SET"))  // the column before "=" is no value
                return !(k + 1 < sig.size() && ixIsPunct(toks[sig[k + 1]], "="));
            return ixIsWord(t, "VALUES") || ixIsWord(t, "WHERE") || ixIsWord(t, "HAVING");
        }
    }
    return false;
}

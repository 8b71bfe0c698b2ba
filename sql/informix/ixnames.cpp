// Names as the server takes them: owners and databases before table
// names, and SQLite's keywords used as names.
#include "sql/informix/ixrewrite.h"

// Owner names before table names ("informix".cliente, informix.cliente
// where a table is named): SQLite has no owners, and would read the owner
// as the name of an attached database. A double-quoted owner goes wherever
// it stands; an unquoted one after TABLE, INTO, UPDATE, FROM, JOIN,
// REFERENCES and the ON of CREATE INDEX (elsewhere a.b is a column).
void ixQualifiedNames(IxToks& toks, IxStatement&, const IxCatalog&) {
    IxSig sig = ixSignificant(toks);
    bool index = false;
    for (size_t k = 0; k + 2 < sig.size(); k++) {
        const IxTok& owner = toks[sig[k]];
        index = index || ixIsWord(owner, "INDEX");
        if (!ixIsPunct(toks[sig[k + 1]], ".") ||
            (toks[sig[k + 2]].kind != IxTok::Word && toks[sig[k + 2]].kind != IxTok::Quoted))
            continue;
        bool named = owner.kind == IxTok::Quoted;
        if (owner.kind == IxTok::Word && k > 0 && !ixIsWord(owner, "main") &&
            !ixIsWord(owner, "temp")) {
            const IxTok& before = toks[sig[k - 1]];
            named = ixIsWord(before, "TABLE") || ixIsWord(before, "INTO") ||
                    ixIsWord(before, "UPDATE") || ixIsWord(before, "FROM") ||
                    ixIsWord(before, "JOIN") || ixIsWord(before, "REFERENCES") ||
                    (index && ixIsWord(before, "ON"));
        }
        if (!named)
            continue;
        for (size_t i = sig[k]; i <= sig[k + 1]; i++) {
            toks[i].kind = IxTok::Space;
            toks[i].out.clear();
        }
        k++;
    }
}

void ixKeywordNames(IxToks&, const IxSig&) {}

bool ixColumnType(const IxToks&, const IxSig&, size_t, const IxCatalog&, SqlColType&) {
    return false;
}

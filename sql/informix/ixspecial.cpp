// The statements the adapter carries out itself (DATABASE, transactions,
// lock modes, the statements that change nothing in SQLite), and the texts
// that never reach the rewrite: a second statement, or one SQLite cannot
// carry out in any form.

#include "sql/informix/ixstatements.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sql/informix/esql.h"
#include "sql/informix/ixerrors.h"

namespace {

using Tok = IxTok;

// The database name of DATABASE and CREATE/DROP DATABASE: the tokens
// written together from position k (a path, name@server), a quoted name
// without its quotes; k moves past them.
std::string databaseName(const IxToks& toks, const IxSig& sig, size_t& k) {
    std::string name;
    for (size_t first = k; k < sig.size() && (k == first || sig[k] == sig[k - 1] + 1); k++) {
        const Tok& t = toks[sig[k]];
        if (ixIsPunct(t, ";"))
            break;
        if (t.kind == Tok::String || t.kind == Tok::Quoted)
            name += t.text.substr(1, t.text.size() >= 2 ? t.text.size() - 2 : 0);
        else
            name += t.text;
    }
    return name;
}

// What may follow the name of CREATE DATABASE: where the server keeps the
// database and its logging, which mean nothing to a SQLite file. True
// when the words from position k are those.
bool databaseOptions(const IxToks& toks, const IxSig& sig, size_t k) {
    auto word = [&](size_t j, IxWord w) { return j < sig.size() && ixIsWord(toks[sig[j]], w); };
    if (word(k, "IN") && k + 1 < sig.size() && toks[sig[k + 1]].kind == Tok::Word)
        k += 2;
    if (word(k, "WITH")) {
        k++;
        if (word(k, "BUFFERED") || word(k, "NO"))
            k++;
        if (!word(k, "LOG"))
            return false;
        k++;
        if (word(k, "MODE") && word(k + 1, "ANSI"))
            k += 2;
    }
    if (word(k, "NLSCASE") && (word(k + 1, "SENSITIVE") || word(k + 1, "INSENSITIVE")))
        k += 2;
    return k >= sig.size() || ixIsPunct(toks[sig[k]], ";");
}

// The statements of users and their privileges, and the checking of
// constraints at the end of a transaction: SQLite has no users and checks
// every constraint at once, so they change nothing. False when the
// statement is not written as the server takes it.
bool accessStatement(const IxToks& toks, const IxSig& sig) {
    size_t n = sig.size();
    while (n > 0 && ixIsPunct(toks[sig[n - 1]], ";"))
        n--;
    auto word = [&](size_t k, IxWord w) { return k < n && ixIsWord(toks[sig[k]], w); };
    if (word(0, "GRANT") || word(0, "REVOKE")) {
        // GRANT privileges [ON object] TO grantees ...;
        // REVOKE privileges [ON object] FROM grantees ...
        IxWord to = word(0, "GRANT") ? IxWord("TO") : IxWord("FROM");
        int depth = 0;
        for (size_t k = 2; k + 1 < n; k++) {
            const Tok& t = toks[sig[k]];
            depth += ixIsPunct(t, "(") ? 1 : ixIsPunct(t, ")") ? -1 : 0;
            if (depth == 0 && ixIsWord(t, to))
                return true;
        }
        return false;
    }
    if (word(1, "ROLE"))  // CREATE ROLE r, DROP ROLE r, SET ROLE r
        return n >= 3;
    // SET CONSTRAINTS {ALL | names} {DEFERRED | IMMEDIATE}
    return n >= 4 && (word(n - 1, "DEFERRED") || word(n - 1, "IMMEDIATE"));
}

// The first word of a text, after its blanks and comments ("" when it
// begins otherwise).
std::string_view firstWord(const std::string& text) {
    size_t i = 0, n = text.size();
    while (i < n) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            i++;
        } else if (text[i] == '{') {
            size_t end = text.find('}', i);
            i = end == std::string::npos ? n : end + 1;
        } else if (text.compare(i, 2, "--") == 0) {
            size_t end = text.find('\n', i);
            i = end == std::string::npos ? n : end + 1;
        } else if (text.compare(i, 2, "/*") == 0) {
            size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else {
            break;
        }
    }
    size_t start = i;
    while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
        i++;
    return std::string_view(text).substr(start, i - start);
}

}  // namespace

bool ixSpecialStatement(const IxToks& toks, const IxSig& sig, IxStatement& out) {
    // The first words of the statements below (most statements begin otherwise).
    static constexpr IxWordSet heads = {"DATABASE", "CREATE", "CLOSE",   "DROP",  "SET",
                                        "LOCK",     "UNLOCK", "UPDATE",  "GRANT", "REVOKE",
                                        "BEGIN",    "COMMIT", "ROLLBACK"};
    if (sig.empty() || !ixIsAnyWord(toks[sig[0]], heads) ||
        (ixIsWord(toks[sig[0]], "UPDATE") &&
         !(sig.size() > 1 && ixIsWord(toks[sig[1]], "STATISTICS"))))
        return false;
    auto word = [&](size_t k, IxWord w) { return k < sig.size() && ixIsWord(toks[sig[k]], w); };
    size_t k = 0;
    if (word(0, "DATABASE")) {
        out.special = IxSpecial::Database;
        out.kind = SQ_DATABASE;
        k = 1;
        out.name = databaseName(toks, sig, k);
        out.exclusive = word(k, "EXCLUSIVE");
        if (out.exclusive)
            k++;
    } else if (word(0, "CREATE") && word(1, "DATABASE")) {
        out.special = IxSpecial::CreateDatabase;
        k = 2;
        out.name = databaseName(toks, sig, k);
        if (databaseOptions(toks, sig, k))
            k = sig.size();
    } else if (word(0, "CLOSE") && word(1, "DATABASE")) {
        out.special = IxSpecial::CloseDatabase;
        k = 2;
    } else if (word(0, "DROP") && word(1, "DATABASE")) {
        out.special = IxSpecial::DropDatabase;
        k = 2;
        out.name = databaseName(toks, sig, k);
    } else if (word(0, "SET") && word(1, "LOCK") && word(2, "MODE")) {
        out.special = IxSpecial::LockMode;
        size_t at = word(3, "TO") ? 4 : 3;
        if (word(at, "NOT")) {
            out.lockWait = 0;
        } else {
            out.lockWait = -1;
            if (at + 1 < sig.size() && toks[sig[at + 1]].kind == Tok::Number)
                out.lockWait = static_cast<int>(
                    std::strtol(std::string(toks[sig[at + 1]].text).c_str(), nullptr, 10));
        }
        k = sig.size();
    } else if ((word(0, "SET") && (word(1, "ISOLATION") || word(1, "EXPLAIN"))) ||
               (word(0, "LOCK") && word(1, "TABLE")) || (word(0, "UNLOCK") && word(1, "TABLE")) ||
               (word(0, "UPDATE") && word(1, "STATISTICS"))) {
        out.special = IxSpecial::Ignored;
        k = sig.size();
    } else if (word(0, "GRANT") || word(0, "REVOKE") ||
               ((word(0, "CREATE") || word(0, "DROP") || word(0, "SET")) && word(1, "ROLE")) ||
               (word(0, "SET") && word(1, "CONSTRAINTS"))) {
        out.special = IxSpecial::Ignored;
        k = accessStatement(toks, sig) ? sig.size() : sig.size() - 1;
    } else if (word(0, "BEGIN") && word(1, "WORK")) {
        out.special = IxSpecial::BeginWork;
        k = word(2, "WITHOUT") && word(3, "REPLICATION") ? 4 : 2;  // nothing to replicate
    } else if (word(0, "COMMIT") && word(1, "WORK")) {
        out.special = IxSpecial::CommitWork;
        k = 2;
    } else if (word(0, "ROLLBACK") && word(1, "WORK")) {
        out.special = IxSpecial::RollbackWork;
        k = 2;
    } else {
        return false;
    }
    if (out.kind == SQ_SELECT)
        out.kind = SQ_OTHER;
    // Nothing but a semicolon after the statement's own words: the error
    // names the words up to the first one not taken.
    if (k < sig.size() && !ixIsPunct(toks[sig[k]], ";") && out.error == 0) {
        out.error = IX_ERR_SYNTAX;
        out.errorText = ixSpanText(toks, sig, 0, k + 1);
    }
    return true;
}

bool ixSingle(const std::string& text, std::string& statement) {
    statement.clear();
    bool ended = false;
    for (const Tok& t : ixTokens(text)) {
        if (ended) {
            if (t.kind != Tok::Space)
                return false;
        } else if (t.kind == Tok::Punct && t.text == ";") {
            ended = true;
        } else {
            statement += t.text;
        }
    }
    return true;
}

bool ixRefused(const std::string& text, std::string& why) {
    static constexpr const char* spl = "SPL routines are not available";
    static constexpr const char* types = "server extensions are not available";
    // (Synonyms are not refused: they are made as views, by ixSynonym.)
    // clang-format off
    static constexpr struct {
        IxWord object;
        const char* reason;
    } refused[] = {
        {"PROCEDURE", spl},
        {"FUNCTION", spl},
        {"ROUTINE", spl},
        {"TRIGGER", "triggers that execute procedures are not available"},
        {"CAST", types},
        {"TYPE", types},
        {"OPCLASS", types},
        {"AGGREGATE", types},
        {"ACCESS_METHOD", types},
    };
    // clang-format on
    // Only these statements are read whole (the others are most of them).
    static constexpr IxWordSet heads = {"CREATE", "DROP", "ALTER", "EXECUTE"};
    std::string_view head = firstWord(text);
    if (!heads.has(ixWordNumber(head.data(), head.size())))
        return false;
    IxToks toks = ixTokens(text);
    IxSig sig = ixSignificant(toks);
    auto word = [&](size_t k, IxWord w) { return k < sig.size() && ixIsWord(toks[sig[k]], w); };
    // A word, or two words in a row, before the statement's last word.
    auto after = [&](IxWord first, IxWord second) {
        for (size_t k = 0; k + 1 < sig.size(); k++)
            if (word(k, first) && word(k + 1, second))
                return true;
        return false;
    };
    auto before = [&](IxWord w) {
        for (size_t k = 0; k + 1 < sig.size(); k++)
            if (word(k, w))
                return true;
        return false;
    };
    bool create = word(0, "CREATE");
    // CREATE DBA PROCEDURE, CREATE DISTINCT TYPE ...
    size_t k = 1;
    static constexpr IxWord modifiers[] = {"DBA",      "PUBLIC", "PRIVATE", "IMPLICIT",  "EXPLICIT",
                                           "DISTINCT", "ROW",    "OPAQUE",  "SECONDARY", "PRIMARY"};
    for (IxWord modifier : modifiers)
        if (word(1, modifier))
            k = 2;
    for (const auto& r : refused) {
        if (!word(k, r.object))
            continue;
        bool routine = r.reason == spl;
        if (ixIsWord(toks[sig[k]], "TRIGGER") &&
            !(create && (after("EXECUTE", "PROCEDURE") || after("EXECUTE", "FUNCTION"))))
            return false;  // a trigger of SQL statements goes to SQLite
        const char* reason = routine && create && before("EXTERNAL")
                                 ? "external routines are not available"
                                 : r.reason;
        why = std::string(reason) + " (" + ixSpanText(toks, sig, 0, k + 1) + ")";
        return true;
    }
    return false;
}

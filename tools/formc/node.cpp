/*
 * Builds and reads the syntax tree that the parser's actions produce. Nodes are owned by the
 * NodeArena made current with nodeArenaSet, and newNode, newTokenNode and nodeAppend link children
 * through first, next and last, so appending costs constant time. Token nodes get their text
 * normalised by kind when they are made. Errors are formatted from message numbers into the error
 * list, turned back into UTF-8 when the source was read from UTF-8.
 */
#include "tools/formc/node.h"

#include <cctype>
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "foundation/errlist.h"

static const char* const kindNames[] = {
#define X(name) #name,
    FORM_NODE_KINDS(X)
#undef X
};
// Keeps the name table in step with the enum built from the same X-macro list.
static_assert(sizeof kindNames / sizeof kindNames[0] == NODE_KIND_COUNT);

const char* nodeKindName(NodeKind kind) {
    int k = static_cast<int>(kind);
    // Kinds outside the table print as "?".
    return k >= 0 && k < NODE_KIND_COUNT ? kindNames[k] : "?";
}

const char* Node::text() const {
    if (isToken)
        return token.c_str();
    // Follows first children down to the first token; a node without children gives null.
    return first != nullptr ? first->text() : nullptr;
}

void Node::dump(int level, FILE* out) const {
    // Children are dumped in a loop; only nesting recurses.
    if (isToken)
        fprintf(out, "%*sToken `%s' (%d)\n", 2 * level, "", token.c_str(), loc.line);
    else
        fprintf(out, "%*s%s (%d)\n", 2 * level, "", nodeKindName(kind), loc.line);
    for (const Node* c = first; c != nullptr; c = c->next)
        c->dump(level + 1, out);
}

// A linear walk; a negative n returns the first child.
Node* Node::child(int n) const {
    Node* c = first;
    for (; c != nullptr && n > 0; n--)
        c = c->next;
    return c;
}

int Node::childCount() const {
    int n = 0;
    for (const Node* c = first; c != nullptr; c = c->next)
        n++;
    return n;
}

Node* NodeArena::make(const FormLoc& loc, NodeKind kind) {
    nodes.push_back(std::make_unique<Node>(loc, kind));
    return nodes.back().get();
}

static NodeArena* currentArena = nullptr;

void nodeArenaSet(NodeArena* arena) { currentArena = arena; }

Node* newNode(const FormLoc& loc, NodeKind kind, Node* c1, Node* c2, Node* c3, Node* c4, Node* c5,
              Node* c6, Node* c7, Node* c8) {
    // nodeArenaSet must have set an arena before any node is made.
    Node* n = currentArena->make(loc, kind);
    Node* children[] = {c1, c2, c3, c4, c5, c6, c7, c8};
    Node** link = &n->first;
    for (Node* c : children) {
        // The first null ends the children, so newNode(loc, k, a, nullptr, b) links only a.
        if (c == nullptr)
            break;
        *link = c;
        link = &c->next;
        n->last = c;
    }
    return n;
}

Node* newNode1(const FormLoc& loc, NodeKind kind, Node* child) { return newNode(loc, kind, child); }

Node* newLeaf(const FormLoc& loc, NodeKind kind) { return newNode(loc, kind); }

Node* nodeAppend(Node* list, Node* child) {
    if (list == nullptr || child == nullptr)
        return list;
    (list->last != nullptr ? list->last->next : list->first) = child;
    list->last = child;
    return list;
}

// The text between the quotes of a string constant.
static std::string unquote(const char* text) {
    std::string s = text;
    // Text too short to hold two quotes gives the empty string.
    if (s.size() < 2)
        return std::string();
    char quote = s[0];
    std::string out;
    for (size_t i = 1; i + 1 < s.size(); i++) {
        char c = s[i];
        // At the last inner character next is NUL, so a trailing backslash stays. For "a""b" the
        // doubled quote yields a"b, and for 'it\'s' the result is it's.
        char next = i + 2 < s.size() ? s[i + 1] : '\0';
        if ((c == '\\' && (next == '\\' || next == quote)) ||
            (quote == '"' && c == '"' && next == '"')) {
            out += next;
            i++;
        } else {
            out += c;
        }
    }
    return out;
}

Node* newTokenNode(const FormLoc& loc, NodeKind kind, const char* text) {
    Node* n = currentArena->make(loc, kind);
    n->isToken = true;
    std::string t = text != nullptr ? text : "";
    switch (kind) {
        case NodeKind::screenText:
            // The newline goes first, then the carriage return, so "abc\r\n" becomes "abc".
            if (!t.empty() && t.back() == '\n')
                t.pop_back();
            if (!t.empty() && t.back() == '\r')
                t.pop_back();
            break;
        case NodeKind::tCharConst:
            t = unquote(t.c_str());
            break;
        case NodeKind::tIdent:
            // The unsigned char cast keeps ISO 8859-1 bytes from reaching tolower as negative
            // values.
            for (char& c : t)
                c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
            break;
        default:
            break;
    }
    n->token = std::move(t);
    return n;
}

bool nodeSourceUtf8 = false;

void nodeErrorAt(const FormLoc& loc, int number, MsgArg a1, MsgArg a2) {
    char text[4096];
    MsgArg args[2] = {a1, a2};
    msgFormat(text, sizeof text, msgGet(number), args, 2);
    // The message text is ISO 8859-1 like the scanned source, and is converted only when that
    // source was UTF-8.
    if (!nodeSourceUtf8) {
        errStore(loc.file, loc.line, number, text);
        return;
    }
    std::string utf8;
    utf8FromLatin1(text, std::strlen(text), utf8);
    errStore(loc.file, loc.line, number, utf8.c_str());
}

void nodeError(const Node* node, int number, MsgArg a1, MsgArg a2) {
    nodeErrorAt(node->loc, number, a1, a2);
}

void formSyntaxError(const FormLoc& loc, const char* token, const char* expected) {
    // -2018 is FORMC_ERR_SYNTAX; the offending token is the first argument and the accepted tokens
    // the second.
    nodeErrorAt(loc, -2018, token, expected);
}

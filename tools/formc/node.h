// The syntax tree of a form source: nodes made by the grammar's actions,
// each with its kind, its children and the source position of the first
// symbol of the rule that made it; token nodes also hold their text.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/msg.h"

// The node kinds in the order of their names (a kind's number is its
// index; the dump prints the name). "attibuteL" is spelled so.
// clang-format off
#define FORM_NODE_KINDS(X) \
    X(alias) X(aliasL) X(attibuteL) X(attrAutonext) X(attrClass) X(attrColor) X(attrColorCond) \
    X(attrComment) X(attrConfig) X(attrDefault) X(attrDefaultCurrent) X(attrDefaultToday) \
    X(attrDisplayLike) X(attrDownshift) X(attrFormat) X(attrInclude) X(attrInvisible) X(attrKey) \
    X(attrNoEntry) X(attrNoUpdate) X(attrNotNull) X(attrOption) X(attrOptions) X(attrPicture) \
    X(attrProgram) X(attrQueryClear) X(attrRemoved) X(attrRequired) X(attrReverse) X(attrRight) \
    X(attrScroll) X(attrUpshift) X(attrValidateLike) X(attrVerify) X(attrWidget) X(attrWidth) \
    X(attrWordwrap) X(attrWordwrapCompress) X(attrX) X(attrY) X(attrZerofill) X(attributes) \
    X(colorL) X(column1) X(column2) X(columnName1) X(condAnd) X(condOr) X(database) \
    X(databaseFormonly) X(databaseName) X(databaseNameAt) X(delimiters) X(displayonlyFieldAttr) \
    X(dmBlack) X(dmBlink) X(dmBlue) X(dmColorNum) X(dmCyan) X(dmGreen) X(dmLeft) X(dmMagenta) \
    X(dmRed) X(dmReverse) X(dmUnderline) X(dmWhite) X(dmYellow) X(dtQualifier) X(formFieldAttr) \
    X(formFieldAttrL) X(formonlyFieldAttr) X(includeNull) X(instructionL) X(instructions) \
    X(keyLabel) X(keyLabelL) X(keysLabels) X(matches) X(notMatches) X(notNull) X(optional) \
    X(precScale) X(primChar) X(primIdent) X(primIdentIsNotNull) X(primIdentIsNull) X(primInt) \
    X(primToday) X(range) X(relEq) X(relGe) X(relGt) X(relLe) X(relLt) X(relNe) X(root) \
    X(screen) X(screenArray) X(screenContL) X(screenFieldAttr) X(screenFieldAttrL) \
    X(screenFieldColumn) X(screenFieldL) X(screenFieldTable) X(screenFieldThru) X(screenRecord) \
    X(screenText) X(sectionL) X(sizeY) X(sizeYX) X(splitt) X(tCharConst) X(tDec) X(tIdent) \
    X(tInt) X(tWord) X(tableAlias) X(tableFormonly) X(tables) X(timeUnit) X(timeUnitPrec) \
    X(title) X(typeByte) X(typeChar) X(typeDate) X(typeDatetime) X(typeDecimal) X(typeFloat) \
    X(typeInteger) X(typeInterval) X(typeLike) X(typeMoney) X(typeNotype) X(typeReal) \
    X(typeSmallfloat) X(typeSmallint) X(typeText) X(typeVarchar) X(unitDay) X(unitFraction) \
    X(unitHour) X(unitMinute) X(unitMonth) X(unitSecond) X(unitYear) X(valueL)
// clang-format on

enum class NodeKind : short {
#define X(name) name,
    FORM_NODE_KINDS(X)
#undef X
};

constexpr int NODE_KIND_COUNT = 0
#define X(name) +1
    FORM_NODE_KINDS(X)
#undef X
    ;
static_assert(NODE_KIND_COUNT == 146);
static_assert(static_cast<int>(NodeKind::optional) == 80 &&
              static_cast<int>(NodeKind::root) == 95 && static_cast<int>(NodeKind::screen) == 96 &&
              static_cast<int>(NodeKind::valueL) == 145);

const char* nodeKindName(NodeKind kind);

// Source position: the line, then the source's name.
struct FormLoc {
    int line;
    const char* file;
};

class Node {
public:
    FormLoc loc;
    Node* next = nullptr;   // next sibling
    Node* first = nullptr;  // first child
    Node* last = nullptr;   // last child, so that lists grow in constant time
    NodeKind kind;
    bool isToken = false;
    std::string token;  // a token node's text

    // Nodes made so far in this process.
    static inline long made = 0;

    Node(const FormLoc& l, NodeKind k) : loc(l), kind(k) { made++; }

    // A token's own text; for other nodes the first child's text; null
    // when there is none.
    const char* text() const;
    // The kind name and line, then the children one level deeper; a token
    // shows its text.
    void dump(int level, FILE* out = stdout) const;
    // The n-th child (0 first), or null.
    Node* child(int n) const;
    int childCount() const;
};

// Owner of every node of one parse: the tree lives as long as its arena.
class NodeArena {
public:
    Node* make(const FormLoc& loc, NodeKind kind);

private:
    std::vector<std::unique_ptr<Node>> nodes;
};

// Tree construction for the grammar's actions: nodes of the arena that is
// current while a parse runs (nodeArenaSet).
void nodeArenaSet(NodeArena* arena);
// A node with the given children linked in order; a null child ends them.
Node* newNode(const FormLoc& loc, NodeKind kind, Node* c1 = nullptr, Node* c2 = nullptr,
              Node* c3 = nullptr, Node* c4 = nullptr, Node* c5 = nullptr, Node* c6 = nullptr,
              Node* c7 = nullptr, Node* c8 = nullptr);
Node* newNode1(const FormLoc& loc, NodeKind kind, Node* child);
Node* newLeaf(const FormLoc& loc, NodeKind kind);
// Appends child to the children of list; returns list.
Node* nodeAppend(Node* list, Node* child);
// A token node with its text adjusted to its kind: screenText loses a final
// newline (and carriage return); tCharConst loses its quotes, "" inside a
// double-quoted string and \\ inside either kind of string stand for one
// character, and a backslash before the string's own quote for the quote;
// tIdent is lower-cased.
Node* newTokenNode(const FormLoc& loc, NodeKind kind, const char* text);

// Errors into the error list (foundation/errlist.h), their text being the
// message of the number formatted with the arguments (at most 4095
// characters).
void nodeErrorAt(const FormLoc& loc, int number, MsgArg a1 = {}, MsgArg a2 = {});
// True while the source being compiled was saved as UTF-8 (the scanner
// reads it as ISO 8859-1): the error texts then go into the error file,
// a copy of the source, as UTF-8 too.
extern bool nodeSourceUtf8;
void nodeError(const Node* node, int number, MsgArg a1 = {}, MsgArg a2 = {});
// A syntax error at the token text with the list of acceptable tokens.
void formSyntaxError(const FormLoc& loc, const char* token, const char* expected);

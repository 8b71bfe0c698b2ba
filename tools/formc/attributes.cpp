// Fields of the ATTRIBUTES section: a screen field bound to a column, to
// FORMONLY or DISPLAYONLY, and the attributes given to it (flags, colours
// and their conditions, texts, include lists, options, keys, placement).
#include <cstring>
#include <string>

#include "tools/formc/build.h"
#include "tools/formc/formc.h"
#include "tools/formc/nodetext.h"

namespace {

// Copies a text with a "\" before each of the special characters.
void putEscaped(std::string& out, const char* text, const char* special) {
    // Walks the text up to its terminating NUL, so strchr is never asked about the terminator;
    // with the set ":|\\" the text a:b becomes a\:b.
    for (const char* p = text; *p != '\0'; p++) {
        if (strchr(special, *p) != nullptr)
            out += '\\';
        out += *p;
    }
}

// An include item: ":", "|" and "\" would separate or escape, so they are
// escaped themselves.
void putItem(std::string& out, const char* text) { putEscaped(out, text, ":|\\"); }

// Items are joined by "|", and a null item adds one more "|" so it shows as an empty item; a range
// is its two ends joined by ":". Example: the items a, null and the range 1 to 5 give a, then
// "||", then "|1:5", so a|||1:5.
std::string includeText(const Node* valueL) {
    std::string out;
    int i = 0;
    for (const Node* item = valueL->first; item != nullptr; item = item->next, i++) {
        if (i > 0)
            out += '|';
        if (item->kind == K::includeNull) {
            out += '|';
        } else if (item->kind == K::range) {
            putItem(out, textOf(item->child(0)));
            out += ':';
            putItem(out, textOf(item->child(1)));
        } else {
            putItem(out, textOf(item));
        }
    }
    return out;
}

// The eight colours map to 0 through 7, while BLINK, REVERSE and UNDERLINE give their attribute
// bits so colorList can OR them with a colour; any other kind gives 0, the same value as WHITE.
int colorValue(const Node* n) {
    switch (n->kind) {
        case K::dmWhite:
            return 0;
        case K::dmYellow:
            return 1;
        case K::dmMagenta:
            return 2;
        case K::dmRed:
            return 3;
        case K::dmCyan:
            return 4;
        case K::dmGreen:
            return 5;
        case K::dmBlue:
            return 6;
        case K::dmBlack:
            return 7;
        case K::dmBlink:
            return ATTR_BLINK;
        case K::dmReverse:
            return ATTR_REVERSE;
        case K::dmUnderline:
            return ATTR_UNDERLINE;
        case K::dmColorNum:
            // Only the display bits: a number may not make the field
            // invisible or "unset".
            return smallNumber(n->first) & 0xFF;
        default:
            return 0;
    }
}

// ORs the values of every item, so an empty list gives 0; example: BLUE REVERSE gives 6 |
// ATTR_REVERSE.
int colorList(const Node* colorL) {
    int v = 0;
    for (const Node* c = colorL->first; c != nullptr; c = c->next)
        v |= colorValue(c);
    return v;
}

// The condition in postfix code; in a "%s" text every "%" is doubled, so
// that the text cannot be taken for the next code.
void condCode(const Node* n, std::string& out) {
    // Each binary node emits its left operand, then its right operand, then its operator code, so
    // the result is postfix: x = 5 becomes %V%d5%= (an identifier leaf writes %V without its
    // name).
    static const struct {
        K kind;
        const char* code;
    } binary[] = {
        {K::condAnd, "%&"}, {K::condOr, "%|"},     {K::relEq, "%="}, {K::relLt, "%<"},
        {K::relLe, "%l"},   {K::relGt, "%>"},      {K::relGe, "%g"}, {K::relNe, "%!"},
        {K::matches, "%m"}, {K::notMatches, "%M"},
    };
    for (const auto& b : binary) {
        if (n->kind == b.kind) {
            condCode(n->child(0), out);
            condCode(n->child(1), out);
            out += b.code;
            return;
        }
    }
    // Leaves write a type code, followed by their text where they have one; any other node kind
    // adds nothing.
    switch (n->kind) {
        case K::primChar:
            out += "%s";
            // Example: the text 5% is written as %s5%%.
            for (const char* p = textOf(n->first); *p != '\0'; p++) {
                if (*p == '%')
                    out += '%';
                out += *p;
            }
            break;
        case K::primInt:
            out += "%d";
            out += textOf(n->first);
            break;
        case K::primIdent:
            out += "%V";
            break;
        case K::primIdentIsNull:
            out += "%V%n";
            break;
        case K::primIdentIsNotNull:
            out += "%V%N";
            break;
        case K::primToday:
            out += "%t";
            break;
        default:
            break;
    }
}

// An option value: "^" separates items and "\" escapes, so both are
// escaped.
std::string optionValue(const char* text) {
    // Example: the value a^b is written as a\^b.
    std::string out;
    putEscaped(out, text, "^\\");
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Fields of ATTRIBUTES

void FormBuild::screenFieldAttr(Node* node) {
    // An unknown tag is reported and its attributes are not built. Otherwise the field is current
    // only while its attribute subtree is built, and colorCond is emptied so that the COLOR WHERE
    // conditions of one field never carry into the next.
    Ident tag(textOf(node->first));
    auto it = fieldsByName.find(tag.get());
    if (it == fieldsByName.end()) {
        nodeError(node, FORMC_ERR_NO_TAG, tag.get());
        return;
    }
    field = it->second;
    field->used = 1;
    colorCond.clear();
    build(node->child(1));
    field = nullptr;
}

// Does nothing without a current screen field. The column is resolved with a record required, and
// a form field is added to that record only once per column name. The schema's attributes are
// copied before the field's own are built, so an attribute written in ATTRIBUTES overrides the
// schema's.
void FormBuild::formFieldAttr(Node* node) {
    if (field == nullptr)
        return;
    Node* aliasNode = node->child(0);
    const char* alias = aliasNode->kind == K::optional ? nullptr : textOf(aliasNode);
    Ident column(textOf(node->child(1)));
    Resolved r = resolveColumn(node, alias, column.get(), true);
    if (findMember(r.record, column) == nullptr)
        appendFormField(column, r.record);
    copyColumn(r.column, node, false);
    for (Node* c = node->child(2); c != nullptr; c = c->next)
        build(c);
}

// A name already in the FORMONLY record ends here, so a second binding of that name neither
// retypes the field nor builds its attributes.
void FormBuild::formonlyFieldAttr(Node* node) {
    if (field == nullptr)
        return;
    ScreenRecord* r = formonlyRecord();
    Ident name(textOf(node->child(0)));
    if (findMember(r, name) != nullptr)
        return;
    field->type = fieldType(node->child(2));
    appendFormField(name, r);
    for (Node* c = node->child(1); c != nullptr; c = c->next)
        build(c);
}

// The form field takes the screen field's own name and belongs to no record (its owner is null).
void FormBuild::displayonlyFieldAttr(Node* node) {
    if (field == nullptr)
        return;
    field->type = fieldType(node->child(0));
    appendFormField(field->name, nullptr);
    for (Node* c = node->child(1); c != nullptr; c = c->next)
        build(c);
}

void FormBuild::attribute(Node* node) {
    if (field == nullptr)
        return;
    ScreenField& f = *field;
    switch (node->kind) {
        case K::attrAutonext:
            f.flags |= SF_AUTONEXT;
            break;
        case K::attrNoEntry:
            f.flags |= SF_NOENTRY;
            break;
        case K::attrRequired:
            f.flags |= SF_REQUIRED;
            break;
        case K::attrNotNull:
            f.flags |= SF_NOTNULL;
            break;
        case K::attrDownshift:
            f.flags |= SF_DOWNSHIFT;
            break;
        case K::attrUpshift:
            f.flags |= SF_UPSHIFT;
            break;
        case K::attrScroll:
            f.flags |= SF_SCROLL;
            break;
        case K::attrWordwrap:
            f.flags |= SF_WORDWRAP;
            break;
        case K::attrWordwrapCompress:
            f.flags |= SF_WORDWRAP | SF_COMPRESS;
            break;
        case K::attrRemoved:
            f.flags |= SF_REMOVED;
            break;
        case K::attrVerify:
            f.flags |= SF_VERIFY;
            break;
        // ATTR_UNSET marks a field that has no attribute yet; it is turned into 0 first so that
        // the marker's bits are not ORed into the result.
        case K::attrInvisible:
        case K::attrReverse:
            if (f.attribute == ATTR_UNSET)
                f.attribute = 0;
            f.attribute |= node->kind == K::attrInvisible ? ATTR_INVISIBLE : ATTR_REVERSE;
            break;
        case K::attrColor:
            if (f.attribute == ATTR_UNSET)
                f.attribute = 0;
            // Bits outside ATTR_COLOR_MASK are kept, and the bits inside it are replaced by the
            // list's value.
            f.attribute =
                static_cast<int16_t>((f.attribute & ~ATTR_COLOR_MASK) | colorList(node->first));
            break;
        case K::attrColorCond:
            // Conditions accumulate in colorCond across all of the field's COLOR WHERE attributes,
            // and the field gets the whole text each time; example: COLOR = RED WHERE x = 5
            // appends %V%d5%=%C3.
            condCode(node->child(1), colorCond);
            colorCond += "%C" + std::to_string(colorList(node->child(0)));
            f.colorCond = Ident(colorCond.c_str());
            break;
        case K::attrComment:
            f.comment = Ident(textOf(node->first));
            break;
        case K::attrPicture:
            f.picture = Ident(textOf(node->first));
            break;
        case K::attrFormat:
            f.format = Ident(textOf(node->first));
            break;
        case K::attrProgram:
            f.program = Ident(textOf(node->first));
            break;
        case K::attrClass:
            f.className = Ident(textOf(node->first));
            break;
        case K::attrWidget:
            f.widget = Ident(textOf(node->first));
            break;
        case K::attrConfig:
            f.config = Ident(textOf(node->first));
            break;
        case K::attrDefault:
            f.defaultValue = Ident(textOf(node->first));
            break;
        case K::attrDefaultToday:
            f.defaultValue = Ident("TODAY");
            break;
        case K::attrDefaultCurrent:
            f.defaultValue = Ident("CURRENT");
            break;
        case K::attrInclude:
            f.include = Ident(includeText(node->first).c_str());
            break;
        case K::attrOptions:
            f.options = Ident(textOf(node->first));
            break;
        case K::attrOption: {
            // Options are joined by "^", and each value is escaped; example: after a=1, the option
            // b with value x^y gives a=1^b=x\^y. A null or empty list takes the item alone, so the
            // list never starts with "^".
            std::string item =
                std::string(textOf(node->child(0))) + "=" + optionValue(textOf(node->child(1)));
            f.options = Ident(f.options.isNull() || *f.options.get() == '\0'
                                  ? item.c_str()
                                  : (std::string(f.options.get()) + "^" + item).c_str());
            break;
        }
        case K::attrKey:
            formKeyLabel(f.keyLabels, node);
            break;
        case K::attrWidth:
            // WIDTH and X are applied to every entry of the field as well, so entries made before
            // this attribute follow it.
            f.width = static_cast<uint16_t>(smallNumber(node->first));
            for (Entry& e : f.entries)
                e.width = static_cast<int16_t>(f.width);
            break;
        case K::attrX:
            f.column = static_cast<uint16_t>(smallNumber(node->first));
            for (Entry& e : f.entries)
                e.column = static_cast<int16_t>(f.column);
            break;
        case K::attrY: {
            f.line = static_cast<uint16_t>(smallNumber(node->first));
            int i = 0;
            for (Entry& e : f.entries)
                e.line = static_cast<int16_t>(f.line + i++);
            break;
        }
        case K::attrDisplayLike: {
            // A column attribute of 0x8000 is not copied, so the field keeps its own attribute.
            SqlColumn* c = likeColumn(node->first);
            if (c->attr.attribute != 0x8000)
                f.attribute = static_cast<int16_t>(c->attr.attribute);
            break;
        }
        case K::attrValidateLike:
            // With validateOnly set, copyColumn copies only the picture, comment, default, include
            // range, shift, AUTONEXT and VERIFY, and stops before the type, attribute, format and
            // null flags.
            copyColumn(likeColumn(node->first), node, true);
            break;
        default:  // NOUPDATE, ZEROFILL, RIGHT, QUERYCLEAR
            break;
    }
}

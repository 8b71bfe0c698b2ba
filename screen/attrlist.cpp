/*
 * Walks the argument values of an attribute list and pairs each attribute code or HELP code with
 * the value that follows it.
 */
#include "screen/attrlist.h"

#include "runtime/stack.h"
#include "values/field.h"

void attrListRead(ArgList& list, int& attribute, bool& given, int& help) {
    for (Field* f = *list; f; f = *++list) {
        int code = f->the_short();
        if (code != ATTR_LIST_ATTRIBUTE && code != ATTR_LIST_HELP)
            continue;
        Field* v = *++list;
        // A code at the end of the list, with no value after it, ends the walk.
        if (!v)
            break;
        int value = v->the_short() & 0xFFFF;
        if (code == ATTR_LIST_HELP) {
            help = value;
        } else {
            // Later attributes are ORed in, so 1 and then 4 give 5.
            attribute = given ? attribute | value : value;
            given = true;
        }
    }
}

int getAttr(ArgList& list, int dflt) {
    int attribute = 0, help = 0;
    bool given = false;
    attrListRead(list, attribute, given, help);
    return given ? attribute : dflt;
}

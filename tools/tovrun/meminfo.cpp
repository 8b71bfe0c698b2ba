/*
 * Prints the object counts for option -M of the runner: one line per counted run-time class, with
 * how many objects were created and how many deleted, then the character-array counts and the
 * allocation total. Each class line reads only the static counters cNew and cDelete of
 * PoolCounted<T>. The database back-end's counts come from sqlMemInfo, printed between the Group
 * and DField lines.
 */
#include "tools/tovrun/meminfo.h"

#include <cstdio>

#include "foundation/obj.h"
#include "sql/sqlinit.h"

// The counted classes of the run-time; each counts through
// PoolCounted<Class>.
class Form;
class FormField;
class ScreenRecord;
class ScreenField;
class Entry;
class Edit;
class MenuField;
class Onkey;
class TovWindow;
class KeyLabel;
class Box;
class Group;
class DField;
class Locator;

// The label, then the creations and deletions as at least four zero-padded digits: 12 and 9 print
// as 0012 0009.
template <class T>
static void countLine(const char* label) {
    std::printf("%s%4.4d %4.4d\n", label, static_cast<int>(PoolCounted<T>::cNew),
                static_cast<int>(PoolCounted<T>::cDelete));
}

void memInfo() {
    countLine<Form>("Form:         ");
    countLine<FormField>("FormField:    ");
    countLine<ScreenRecord>("ScreenRecord: ");
    countLine<ScreenField>("ScreenField:  ");
    countLine<Entry>("Entry:        ");
    countLine<Edit>("Edit:         ");
    countLine<Obj>("Obj:          ");
    countLine<MenuField>("MenuField     ");
    countLine<Entry>("Entry         ");
    countLine<Onkey>("Onkey         ");
    countLine<TovWindow>("TovWindow     ");
    countLine<KeyLabel>("KeyLabel      ");
    countLine<Box>("Box           ");
    countLine<Group>("Group         ");
    sqlMemInfo();
    countLine<DField>("DField        ");
    countLine<Locator>("Locator       ");
    std::printf("Char[]        %4.4d %4.4d\n", static_cast<int>(newCharSize),
                static_cast<int>(deleteCharSize));
    std::printf("Total         %4.4d \n", static_cast<int>(myAllocTotal));
}

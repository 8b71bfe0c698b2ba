"""Dialog programs of the front-end tests (the Python peer and the Tk front
end under Xvfb), in the listing language of dialogprograms.py: forms whose
screen-field tags are not their columns' names, as in most real forms (the
front end knows a field by its tag, the program by its column), fields
whose values the front end edits itself, and pull-down lists with empty
rows."""
from dialogprograms import (ARR_CURR, FIELD, GRID_FORM, PROMPT_LOCALS, Raw, call, cat, exit_dialog,
                            for_rows, input_handlers, input_statement, let, loc, log, loop,
                            menu_statement, open_window, program, prompt, prompt_window_part,
                            show_form)

# GRID_FORM's fields under tags of their own.
TAG_FORM = r"""DATABASE formonly
SCREEN
{
 A [f000 ]        B [f001 ]
 C [f002 ]        D [f003 ]
}
END
ATTRIBUTES
f000 = formonly.a TYPE CHAR;
f001 = formonly.b TYPE CHAR;
f002 = formonly.c TYPE CHAR;
f003 = formonly.d TYPE CHAR;
END
"""

TAG_NAMES = ["a", "b", "c", "d"]

# ARRAY_FORM's screen array under tags of its own.
TAG_ARRAY_FORM = r"""DATABASE formonly
SCREEN
{
 Num      Name
[t0     ] [t1      ]
[t0     ] [t1      ]
[t0     ] [t1      ]
[t0     ] [t1      ]
[t0     ] [t1      ]
 Other [zz  ]
}
END
ATTRIBUTES
t0 = formonly.n TYPE INTEGER;
t1 = formonly.nm TYPE CHAR;
zz = formonly.other TYPE CHAR;
END
INSTRUCTIONS
SCREEN RECORD sa[5] (formonly.n, formonly.nm)
END
"""


def input_by_tags():
    """INPUT of the four fields of TAG_FORM; AFTER INPUT logs the values."""
    locals_ = [("h", "ObjectP")] + [(n, "CHAR(5)") for n in TAG_NAMES]
    handlers = input_handlers("h", "L", e4=log("AI", *[loc(n) for n in TAG_NAMES]) +
                              exit_dialog("h", "L"))
    body = (call("rts_deferInterrupt") + open_window("w", 2, 3, 10, 60) + show_form("tags") +
            input_statement("h", TAG_NAMES, TAG_NAMES, " ".join(TAG_NAMES), ("F2",)) +
            loop("h", "L", handlers) + call("window_F_close", "w") + log("closed"))
    return program(locals_, body), {"tags": TAG_FORM}


def construct_by_tags():
    """CONSTRUCT over TAG_FORM's columns with BEFORE FIELD of each; the
    query text is logged."""
    body = (open_window("w", 2, 3, 10, 60) + show_form("tags") +
            call("rts_construct", loc("h"), loc("q"), TAG_NAMES, TAG_NAMES,
                 [1, " ".join(TAG_NAMES)], []) +
            loop("h", "L", {1: log("BF", FIELD)}) + log("Q", loc("q")) +
            call("window_F_close", "w") + log("closed"))
    return program([("h", "ObjectP"), ("q", "CHAR(40)")], body), {"tags": TAG_FORM}


# Fields the front end edits itself: a name (UPSHIFT), a note that holds
# more than its field shows (SCROLL over a CHAR(300)), a number.
VALUES_FORM = r"""DATABASE formonly
SCREEN
{
 Name [f0        ]
 Note [f1                  ]
 Ref  [f2   ]
}
END
ATTRIBUTES
f0 = formonly.name TYPE CHAR, UPSHIFT;
f1 = formonly.note TYPE CHAR, SCROLL;
f2 = formonly.ref TYPE INTEGER;
END
"""

VALUE_NAMES = ["name", "note", "ref"]


def input_values(window=(2, 3, 10, 60)):
    """INPUT of VALUES_FORM; AFTER INPUT logs the values."""
    locals_ = [("h", "ObjectP"), ("name", "CHAR(10)"), ("note", "CHAR(300)"), ("ref", "INTEGER")]
    handlers = input_handlers("h", "L", e4=log("AI", *[loc(n) for n in VALUE_NAMES]) +
                              exit_dialog("h", "L"))
    body = (call("rts_deferInterrupt") + open_window("w", *window) + show_form("values") +
            input_statement("h", VALUE_NAMES, VALUE_NAMES, " ".join(VALUE_NAMES), ("F2",)) +
            loop("h", "L", handlers) + call("window_F_close", "w") + log("closed"))
    return program(locals_, body), {"values": VALUES_FORM}


def pull_down_items(rows, empty=(), times=1, title=None):
    """A pull-down list over an array of rows texts "item <i>" (from 1),
    the rows in empty left empty, shown times in a row; each row chosen is
    logged. With a title, that text is shown first (DISPLAY AT) and
    "shown" logged."""
    locals_ = [("h", "ObjectP"), ("arr", "ARRAY[%d] OF CHAR(12)" % rows), ("i", "INTEGER"),
               ("s", "CHAR(6)")]

    def element(index):
        at = ["pushLoc i"] if index is None else ["pushCon int %d" % index]
        return Raw(["pushLoc arr"] + at + ["arrSub"])

    body = for_rows("i", rows, let(loc("s"), loc("i")) +
                    cat(element(None), ["item ", Raw(["pushLoc s", "oper rts_Op1Clipp"])]), "F")
    for k in empty:
        body += let(element(k), "")
    if title:
        body += call("rts_displayAt", [title], 1, 1, []) + log("shown")
    for k in range(times):
        body += (call("rts_displayArray", loc("h"), loc("arr"), "tovpulldown.*", [], []) +
                 loop("h", "L%d" % k, {}) + log("chosen", ARR_CURR))
    return program(locals_, body), {}



# A menu of more options than a window's width holds.
WIDE_MENU = ["Customers", "Orders", "Invoices", "Payments", "Stock", "Suppliers", "Reports",
             "Settings", "Users", "Backup", "Restore", "Import", "Export", "Quit"]


def wide_menu(window=None):
    """MENU of WIDE_MENU in the screen window, or in a window opened at
    window (line, column, lines, columns); each choice is logged, Quit
    leaves (events: BEFORE MENU 1, the options from 2 on)."""
    handlers = {1: log("BM")}
    for n, name in enumerate(WIDE_MENU):
        handlers[n + 2] = log("C", name) + (exit_dialog("h", "M") if name == "Quit" else [])
    body = (call("rts_deferInterrupt") + (open_window("w", *window) if window else []) +
            menu_statement("h", "Main", [(name, "The %s option" % name) for name in WIDE_MENU]) +
            loop("h", "M", handlers))
    return program([("h", "ObjectP")], body), {}


def prompts_in_a_window():
    """The PROMPTs of prompt_window_part; "open" is logged once the window
    is open (the runner is connected then)."""
    return program(PROMPT_LOCALS, call("rts_deferInterrupt") + prompt_window_part(log("open"))), {}


# A field and a text in reverse video of each colour.
COLOURS = ["WHITE", "YELLOW", "MAGENTA", "RED", "CYAN", "GREEN", "BLUE", "BLACK"]
REVERSE_FORM = """DATABASE formonly
SCREEN
{
 White   [c0   ]  Yellow  [c1   ]
 Magenta [c2   ]  Red     [c3   ]
 Cyan    [c4   ]  Green   [c5   ]
 Blue    [c6   ]  Black   [c7   ]
}
END
ATTRIBUTES
%s
END
""" % "\n".join("c%d = formonly.v%d TYPE CHAR, COLOR = %s REVERSE;" % (i, i, c)
                for i, c in enumerate(COLOURS))


def reverse_fields():
    """DISPLAY of a value TO each field of REVERSE_FORM and, below them, of
    a text AT in reverse video of each colour; then INPUT of the fields
    (WITHOUT DEFAULTS) until accepted."""
    names = ["v%d" % i for i in range(len(COLOURS))]
    locals_ = [("h", "ObjectP")] + [(n, "CHAR(5)") for n in names]
    body = call("rts_deferInterrupt") + open_window("w", 2, 3, 14, 70) + show_form("rev")
    for i, n in enumerate(names):
        body += let(loc(n), "Wg8%d" % i)
    body += call("rts_displayTo", [loc(n) for n in names], names, [])
    for i in range(len(COLOURS)):
        body += call("rts_displayAt", ["Text%d" % i], 8 + i // 4, 2 + 12 * (i % 4), [3, 0x10 | i])
    body += (log("shown") +
             input_statement("h", names, names, " ".join(names), ("F2",), without_defaults=1) +
             loop("h", "L", input_handlers("h", "L")) + call("window_F_close", "w") + log("closed"))
    return program(locals_, body), {"rev": REVERSE_FORM}


def steady_window():
    """In the screen window, a form and a menu: Error shows an ERROR (the
    next key clears it), Input runs an INPUT of GRID_FORM with ON KEY F1
    (a key button when F1 has a label), Prompt asks for a name, Quit
    leaves."""
    names = ["a", "b", "c", "d", "e"]
    locals_ = ([("h", "ObjectP"), ("i", "ObjectP"), ("n", "CHAR(10)")] +
               [(n, "CHAR(5)") for n in names])
    inner = input_handlers("i", "L", e4=log("AI") + exit_dialog("i", "L"))
    handlers = {
        1: log("BM"),
        2: log("C", "Input") + input_statement("i", names, names, " ".join(names), ("F1",)) +
        loop("i", "L", inner),
        3: log("C", "Error") + call("rts_error", ["Something went wrong"], []),
        4: log("C", "Prompt") + prompt("Name: ", "n"),
        5: log("C", "Quit") + exit_dialog("h", "M"),
    }
    body = (call("rts_deferInterrupt") + show_form("grid") +
            menu_statement("h", "Steps", [("Input", "An input"), ("Error", "An error"),
                                          ("Prompt", "A question"), ("Quit", "Leave")]) +
            loop("h", "M", handlers))
    return program(locals_, body), {"grid": GRID_FORM}

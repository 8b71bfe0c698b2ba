"""The dialog programs of the dialog tests, shared by the drivers that run
them: the terminal in tmux (dialogs_tmux.py, arrays_tmux.py) and the
graphical front end played by a Python peer (frontend_dialogs.py). A
listing is written in the test assembler's language: a setup builtin
builds the dialog into a handle, the program loops on rts_dialogDoit and
branches on the event with jpe, each handler logging to the channel file
"events" and jumping back. Each program function returns the listing and
its forms ({name: source}); the events constants are what every driver
must see for the same keys."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
# The listing language, also for the drivers that import everything from here.
from listing import Raw, call, con, push, quote, result  # noqa: E402,F401

def write_program(d, listing, forms, tovasm, stage):
    """In directory d: prog.pzx assembled from the listing, and each form
    source ({name: text}) compiled by the staged tovform."""
    with open(os.path.join(d, "prog.lst"), "w") as f:
        f.write(listing)
    subprocess.run([tovasm, os.path.join(d, "prog.lst"), os.path.join(d, "prog.pzx")], check=True)
    for name, text in forms.items():
        with open(os.path.join(d, name + ".per"), "w") as f:
            f.write(text)
        p = subprocess.run([os.path.join(stage, "bin", "tovform"), "-s", name + ".per"], cwd=d,
                           env=dict(os.environ, TOVDIR=stage), capture_output=True)
        assert p.returncode == 0, p.stdout + p.stderr


# --- the listing language ---------------------------------------------------------------


def loc(name):
    return Raw(["pushLoc %s" % name])


FIELD = result("dialog_F_fieldname")
LASTKEY = result("tov_lastkey")
INT_FLAG = Raw(["pushGlb int_flag"])


def log(*values):
    """A line of the event file: the values separated by "|"."""
    return call("channel_F_write", "ev", list(values))


def fieldbuf(handle):
    return result("rts_dialogGetFieldBuffer", loc(handle), FIELD)


def loop(handle, label, handlers):
    """The dialog loop: rts_dialogDoit, then the handler of the event
    (jpe), which jumps back; an event without a handler ends the loop."""
    out = ["%s:" % label, "pushLoc %s" % handle, "call0 rts_dialogDoit"]
    for ev in sorted(handlers):
        out.append("jpe %d %s_%d" % (ev, label, ev))
    out.append("goto %s_end" % label)
    for ev, body in sorted(handlers.items()):
        out.append("%s_%d:" % (label, ev))
        out += body
        out.append("goto %s" % label)
    out.append("%s_end:" % label)
    return out


def exit_dialog(handle, label):
    """EXIT INPUT / EXIT MENU."""
    return ["pushLoc %s" % handle, "call0 rts_dialogDestroy", "goto %s_end" % label]


def open_window(name, line, col, h, w):
    return call("window_F_open", name, line, col, h, w, [])


def show_form(name):
    return call("rts_formOpen", name, name) + call("rts_formDisplay", name, [])


def program(locals_, body, functions=""):
    lines = ["version 5", "module prog", "  global int_flag INTEGER", "  function P_main 0 0"]
    lines += ["    local %s %s" % kv for kv in locals_]
    lines += ["    " + s for s in call("channel_F_open_file", "ev", "events", "w")]
    lines += ["    " + s for s in body]
    lines += ["    " + s for s in log("end") + call("channel_F_close", "ev")]
    lines += ["    ret", "  end", functions, "end", ""]
    return "\n".join(lines)



# --- forms ---------------------------------------------------------------------------------

EDIT_FORM = r"""DATABASE formonly
SCREEN
{
 Name   [name      ]  Code   [code ]
 Qty    [qty  ]       Price  [price   ]
 Notes  [notes     ]
        [notes     ]
 City   [city      ]  Secret [sec  ]
 Kind   [kind ]       Ref    [ref  ]
}
END
ATTRIBUTES
name = formonly.name TYPE CHAR, UPSHIFT, COMMENTS = "Name in capitals";
code = formonly.code TYPE CHAR, PICTURE = "##-##", AUTONEXT;
qty = formonly.qty TYPE INTEGER, REQUIRED, INCLUDE = (1 TO 99);
price = formonly.price TYPE DECIMAL(8,2), FORMAT = "###.##", DEFAULT = "2.5";
notes = formonly.notes TYPE CHAR, WORDWRAP;
city = formonly.city TYPE CHAR, DOWNSHIFT, DEFAULT = "Paris";
sec = formonly.sec TYPE INTEGER, VERIFY;
kind = formonly.kind TYPE CHAR, NOENTRY, DEFAULT = "fixed";
ref = formonly.ref TYPE INTEGER, REQUIRED;
END
"""

GRID_FORM = r"""DATABASE formonly
SCREEN
{
 A [a    ]        B [b    ]
 C [c    ]        D [d    ]
 E [e    ]
}
END
ATTRIBUTES
a = formonly.a TYPE CHAR;
b = formonly.b TYPE CHAR;
c = formonly.c TYPE CHAR;
d = formonly.d TYPE CHAR;
e = formonly.e TYPE CHAR, NOENTRY;
END
"""

# The events of the INPUT programs: the action list (BEFORE INPUT, BEFORE
# FIELD, AFTER FIELD, AFTER INPUT, then ON KEY clauses) numbers them 1 to 4,
# then 5, 6 ... for the keys.
BI, BF, AF, AI, KEY = 1, 2, 3, 4, 5


def input_statement(handle, targets, fields, names, onkeys=("F1",), without_defaults=0):
    actions = [3, 1, names, 6, names, 8]
    for keys in onkeys:
        actions += [0, keys]
    return call("rts_input", loc(handle), [loc(t) for t in targets], without_defaults, fields,
                actions, [])


def input_handlers(handle, label, **changes):
    """A handler for every event of input_statement: each logs the event
    and the field; AFTER INPUT leaves the statement."""
    handlers = {
        BI: log("BI"),
        BF: log("BF", FIELD),
        AF: log("AF", FIELD, fieldbuf(handle)),
        AI: log("AI") + exit_dialog(handle, label),
        KEY: log("KEY", FIELD, LASTKEY),
    }
    for name, body in changes.items():
        handlers[int(name[1:])] = body
    return handlers



# The events of the MENU programs: BEFORE MENU, the options in order, then
# ON KEY.
def menu_statement(handle, title, options, onkeys=()):
    """options: (name, comment) or (keys, name, comment) for COMMAND KEY."""
    items = [0]
    for o in options:
        items += ([2] + list(o) + [0]) if len(o) == 2 else ([3] + list(o) + [0])
    for keys in onkeys:
        items += [1, keys]
    return call("rts_menu", loc(handle), title, items)



# --- arrays ------------------------------------------------------------------

ARR_CURR = result("arr_curr")
ARR_COUNT = result("arr_count")
SCR_LINE = result("scr_line")


def element(arr, index, member):
    """arr[index].member as a variable (index a local's name or a number)."""
    idx = ["pushLoc %s" % index] if isinstance(index, str) else ["pushCon int %d" % index]
    return Raw(["pushLoc %s" % arr] + idx + ["arrSub", "member %d" % member])


def big(n):
    """An INTEGER constant (pushInt takes 16 bits)."""
    return Raw(["pushCon int %d" % n])


def let(target, value):
    return list(target) + push(value) + ["assF"]


def cat(target, values):
    """LET target = values joined (rts_doCat)."""
    return list(target) + push(values) + ["call0 rts_doCat"]


def for_rows(var, last, body, label, first=1):
    """FOR var = first TO last (a number or a local): body."""
    limit = ["pushLoc %s" % last] if isinstance(last, str) else ["pushCon int %d" % last]
    return (let(loc(var), Raw(["pushCon int %d" % first])) + ["%s:" % label, "pushLoc %s" % var] + limit +
            ["oper rts_Op2Gt", "*jnz %s_done" % label] + body +
            ["pushLoc %s" % var, "pushLoc %s" % var, "pushInt 1", "oper rts_Op2Pl", "assF",
             "*goto %s" % label, "%s_done:" % label])


def fill(arr, rows, label="F"):
    """Row i gets the number i * 10 and the name "row<i>" (the program
    needs a local s CHAR(8))."""
    body = (let(element(arr, "i", 0), Raw(["pushLoc i", "pushInt 10", "oper rts_Op2Mu"])) +
            let(loc("s"), loc("i")) +
            cat(element(arr, "i", 1), ["row", Raw(["pushLoc s", "oper rts_Op1Clipp"])]))
    return for_rows("i", rows, body, label)


def dump(arr, count, label="D", first=1):
    """Every row from first up to count written as "row|n|name"."""
    return for_rows("i", count, log("row", element(arr, "i", 0), element(arr, "i", 1)), label,
                    first)


# A screen array of 5 lines of a number and a name.
ARRAY_FORM = r"""DATABASE formonly
SCREEN
{
 Num      Name
[n      ] [nm      ]
[n      ] [nm      ]
[n      ] [nm      ]
[n      ] [nm      ]
[n      ] [nm      ]
}
END
ATTRIBUTES
n = formonly.n TYPE INTEGER;
nm = formonly.nm TYPE CHAR;
END
INSTRUCTIONS
SCREEN RECORD sa[5] (formonly.n, formonly.nm)
END
"""

ROW = "RECORD(n INTEGER, nm CHAR(8))"



# DISPLAY ARRAY's actions: BEFORE DISPLAY, BEFORE ROW, AFTER ROW, AFTER
# DISPLAY, ON KEY (F5).
DA_ACTIONS = [3, 4, 9, 8, 0, "F5"]
BD, BR, AR, AD, DKEY = 1, 2, 3, 4, 5



# INPUT ARRAY's actions: BEFORE INPUT, BEFORE ROW, AFTER ROW, BEFORE
# INSERT, AFTER INSERT, BEFORE DELETE, AFTER DELETE, AFTER INPUT, ON KEY
# (F5).
IA_ACTIONS = [3, 4, 9, 5, 10, 2, 7, 8, 0, "F5"]
IBI, IBR, IAR, BINS, AINS, BDEL, ADEL, IAI, IKEY = range(1, 10)


def input_array_handlers(handle, label, **changes):
    handlers = {
        IBI: log("BI", ARR_COUNT),
        IBR: log("BR", ARR_CURR, SCR_LINE, ARR_COUNT),
        IAR: log("AR", ARR_CURR, ARR_COUNT),
        BINS: log("BINS", ARR_CURR, ARR_COUNT),
        AINS: log("AINS", ARR_CURR, ARR_COUNT),
        BDEL: log("BDEL", ARR_CURR, ARR_COUNT),
        ADEL: log("ADEL", ARR_CURR, ARR_COUNT),
        IAI: log("AI", ARR_CURR, ARR_COUNT) + exit_dialog(handle, label),
        IKEY: log("KEY", ARR_CURR, FIELD),
    }
    for name, body in changes.items():
        handlers[int(name[1:])] = body
    return handlers



# CONSTRUCT over a table of every kind of column.
QUERY_FORM = r"""DATABASE formonly
SCREEN
{
 Name  [name      ]  Qty    [qty  ]
 Price [price   ]    Born   [born      ]
 Amt   [amt     ]    F      [f       ]
}
END
ATTRIBUTES
name = formonly.name TYPE CHAR;
qty = formonly.qty TYPE SMALLINT;
price = formonly.price TYPE DECIMAL(8,2);
born = formonly.born TYPE DATE;
amt = formonly.amt TYPE MONEY(8,2);
f = formonly.f TYPE FLOAT;
END
"""
QUERY_COLUMNS = ["name", "qty", "price", "born", "amt", "f"]


def prompt(question, var, for_char=0, actions=(), label="P"):
    """PROMPT question FOR [CHAR] var; the event it ended with logged as
    "P|value|how" (how: key n, or done)."""
    out = call("rts_prompt", [question], [], for_char, loc(var), [], list(actions))
    for ev in (1, 2):
        out.append("jpe %d %s_key%d" % (ev, label, ev))
    out += log("P", loc(var), "done") + ["goto %s_end" % label]
    for ev in (1, 2):
        out += ["%s_key%d:" % (label, ev)] + log("P", loc(var), "key%d" % ev) + [
            "goto %s_end" % label]
    return out + ["%s_end:" % label]




# --- the programs ---------------------------------------------------------------------------


def menu_choosing_options():
    """A menu with COMMAND KEY, ON KEY, hidden and shown options; then a
    menu of pages in a narrow window."""
    options = [("Add", "Add a row"), ("Alter", "Alter a row"), ("Browse", "Browse rows"),
               ("F5 x", "Exit", "Leave")]
    wide = [("Alpha", "first"), ("Beta", "second"), ("Gamma", "third"), ("Delta", "fourth"),
            ("Epsilon", "fifth")]
    handlers = {
        1: log("BM"),
        2: log("C", "Add"),
        3: log("C", "Alter"),
        4: log("C", "Browse") + call("rts_menuHideOption", loc("h"), ["Alter"]),
        5: log("C", "Exit", INT_FLAG) + exit_dialog("h", "M1"),
        6: log("KEY", LASTKEY) + call("rts_menuShowOption", loc("h"), ["Alter"]) +
        call("rts_menuNextOption", loc("h"), "Alter"),
    }
    pages = {1: log("BM")}
    for n, (name, _) in enumerate(wide):
        pages[n + 2] = log("C", name) + (exit_dialog("h", "M2") if name == "Delta" else [])
    body = (call("rts_deferInterrupt") + open_window("w", 2, 3, 10, 60) +
            menu_statement("h", "Main", options, ["F1"]) + loop("h", "M1", handlers) +
            open_window("n", 14, 3, 4, 30) + menu_statement("h", "Pages", wide) +
            loop("h", "M2", pages) +
            call("window_F_close", "n") + call("window_F_close", "w") + log("closed"))
    return program([("h", "ObjectP")], body), {}


MENU_EVENTS = ["BM", "C|Browse", "C|Add", "KEY|3000", "C|Alter", "C|Exit|1", "BM", "C|Alpha",
               "C|Delta", "closed", "end"]


def input_required_fields():
    """INPUT of three fields of EDIT_FORM, the last REQUIRED; AFTER INPUT
    logs the values."""
    targets = ["name", "code", "ref"]
    locals_ = [("h", "ObjectP"), ("name", "CHAR(10)"), ("code", "CHAR(5)"), ("ref", "INTEGER")]
    body = (open_window("w", 1, 1, 14, 70) + show_form("ed") +
            input_statement("h", targets, targets, " ".join(targets)) +
            loop("h", "L", input_handlers(
                "h", "L", e4=log("AI", *[loc(t) for t in targets]) + exit_dialog("h", "L"))) +
            call("window_F_close", "w") + log("closed"))
    return program(locals_, body), {"ed": EDIT_FORM}


# Validation makes Ref current without BEFORE FIELD.
REQUIRED_EVENTS = ["BI", "BF|name", "AF|name|X", "AF|ref|    4", "AI|X||4", "closed", "end"]


def input_moving_between_fields():
    """Two INPUT statements over GRID_FORM: the default options, then INPUT
    WRAP and FIELD ORDER 0 with ON KEY F2 (NEXT FIELD NEXT) and F3 (NEXT
    FIELD "a")."""
    names = ["a", "b", "c", "d", "e"]
    locals_ = [("h", "ObjectP")] + [(n, "CHAR(5)") for n in names]
    first = input_handlers("h", "L1")
    second = input_handlers(
        "h", "L2",
        e5=log("KEY", FIELD, LASTKEY) + call("rts_dialogNextFieldNext", loc("h")),
        e6=log("KEY", FIELD, LASTKEY) + call("rts_dialogNextField", loc("h"), "a"))
    body = (open_window("w", 1, 1, 10, 60) + show_form("grid") +
            input_statement("h", names, names, "a b c d e", ("F2", "F3")) +
            loop("h", "L1", first) +
            call("rts_optionsSet", [14, 1, 16, 0]) +  # INPUT WRAP, FIELD ORDER 0
            input_statement("h", names, names, "a b c d e", ("F2", "F3")) +
            loop("h", "L2", second) +
            call("window_F_close", "w") + log("closed"))
    return program(locals_, body), {"grid": GRID_FORM}


MOVING_EVENTS = [
    "BI", "BF|a", "AF|a", "BF|b", "AF|b", "BF|a", "AF|a", "BF|b", "AF|b", "BF|c",
    "AF|c", "BF|d", "AF|d", "AI",
    "BI", "BF|a", "AF|a", "BF|c", "AF|c", "BF|d", "AF|d", "BF|b", "AF|b", "BF|a",
    "AF|a", "BF|b", "AF|b", "BF|c", "KEY|c|3001", "BF|d", "KEY|d|3002", "BF|a",
    "AF|a", "AI", "closed", "end"]


def input_interrupt():
    """INPUT of two fields after DEFER INTERRUPT without an AFTER INPUT
    handler: the interrupt ends the statement."""
    names = ["a", "b"]
    body = (call("rts_deferInterrupt") + open_window("w", 2, 3, 10, 60) + show_form("grid") +
            call("rts_input", loc("h"), [loc("a"), loc("b")], 0, ["a", "b"],
                 [1, "a b", 6, "a b"], []) +
            loop("h", "L", {1: log("BF", FIELD), 2: log("AF", FIELD)}) +
            log("over", INT_FLAG, loc("a")) + call("window_F_close", "w") + log("closed"))
    return (program([("h", "ObjectP")] + [(n, "CHAR(5)") for n in names], body),
            {"grid": GRID_FORM})


INTERRUPT_EVENTS = ["BF|a", "AF|a", "BF|b", "over|1|x", "closed", "end"]


def display_array(size, rows):
    """DISPLAY ARRAY of rows filled rows of an array of size rows."""
    locals_ = [("h", "ObjectP"), ("arr", "ARRAY[%d] OF %s" % (size, ROW)), ("i", "INTEGER"),
               ("s", "CHAR(8)")]
    handlers = {
        BD: log("BD", ARR_COUNT),
        BR: log("BR", ARR_CURR, SCR_LINE, ARR_COUNT),
        AR: log("AR", ARR_CURR),
        AD: log("AD", ARR_CURR, SCR_LINE) + exit_dialog("h", "L"),
        DKEY: log("KEY", ARR_CURR, LASTKEY),
    }
    body = (call("rts_deferInterrupt") + fill("arr", rows) + call("set_count", rows) +
            open_window("w", 2, 3, 12, 40) + show_form("arr") +
            call("rts_displayArray", loc("h"), loc("arr"), "sa.*", DA_ACTIONS, []) +
            loop("h", "L", handlers) + log("after", ARR_CURR, ARR_COUNT) +
            call("window_F_close", "w") + log("closed"))
    return program(locals_, body), {"arr": ARRAY_FORM}


def pull_down():
    """A pull-down list of three rows (DISPLAY ARRAY to "tovpulldown.*"):
    the statement ends at its first step; the row chosen is logged."""
    locals_ = [("h", "ObjectP"), ("arr", "ARRAY[3] OF CHAR(9)")]
    body = []
    for i, text in enumerate(["one", "two", "three"], 1):
        body += let(Raw(["pushLoc arr", "pushCon int %d" % i, "arrSub"]), text)
    body += (call("rts_displayArray", loc("h"), loc("arr"), "tovpulldown.*", [], []) +
             loop("h", "L", {}) + log("chosen", ARR_CURR))
    return program(locals_, body), {}


# DISPLAY ARRAY of 50 rows scrolled by row and page: the first events, those
# around the ON KEY, the last ones.
DA_SCROLL_EVENTS = (
    ["BR|1|1|50", "BD|50", "AR|1", "BR|2|2|50", "AR|2", "BR|3|3|50", "AR|3", "BR|4|4|50",
     "AR|4", "BR|5|5|50", "AR|5", "BR|6|5|50", "AR|6", "BR|11|5|50", "AR|11", "BR|10|4|50"],
    ["AR|10", "BR|5|4|50", "KEY|5|0", "AR|5", "BR|10|4|50", "AR|10"],
    ["BR|50|4|50", "AR|50", "BR|50|4|50", "AR|50", "AD|50|4", "after|50|50", "closed", "end"])


def input_array(size, rows, without_defaults, handlers=None, dumped=("n", 1)):
    """INPUT ARRAY over rows filled rows of an array of size rows; the
    rows from dumped[1] to dumped[0] are logged at the end."""
    locals_ = [("h", "ObjectP"), ("arr", "ARRAY[%d] OF %s" % (size, ROW)), ("i", "INTEGER"),
               ("s", "CHAR(8)"), ("n", "INTEGER")]
    body = (call("rts_deferInterrupt") + fill("arr", rows) + call("set_count", rows) +
            open_window("w", 2, 3, 12, 40) + show_form("arr") +
            call("rts_inputArray", loc("h"), loc("arr"), without_defaults, "sa.*", IA_ACTIONS,
                 []) +
            loop("h", "L", handlers or input_array_handlers("h", "L")) +
            let(loc("n"), ARR_COUNT) + log("after", ARR_CURR, loc("n")) +
            dump("arr", dumped[0], first=dumped[1]) + call("window_F_close", "w") +
            log("closed"))
    return program(locals_, body), {"arr": ARRAY_FORM}


ROWS_TYPED_EVENTS = [
    "BR|1|1|0", "BINS|1|1", "BI|1",
    "AINS|1|1", "AR|1|1", "BR|2|2|1", "BINS|2|2",
    "AINS|2|2", "AR|2|2", "BR|3|3|2", "BINS|3|3",
    "AR|3|2", "BR|2|2|2",
    "AR|2|2", "BINS|2|3",
    "AINS|2|3", "AR|2|3", "AI|2|3",
    "after|2|3", "row|5|abc", "row|6|ins", "row|7", "closed", "end"]


def construct_long_criterion():
    """CONSTRUCT into a CHAR(30): a longer query text stops the program."""
    body = (open_window("w", 2, 3, 10, 60) + show_form("query") +
            call("rts_construct", loc("h"), loc("q"), QUERY_COLUMNS, QUERY_COLUMNS, [], []) +
            loop("h", "L", {}) + log("Q", loc("q")) + call("window_F_close", "w") +
            log("closed"))
    return program([("h", "ObjectP"), ("q", "CHAR(30)")], body), {"query": QUERY_FORM}


def prompt_window_part(opened=()):
    """PROMPT in a window: a number asked again after a bad value, then a
    prompt ended by ON KEY; opened runs first once the window is open."""
    return (open_window("w", 3, 5, 8, 50) + list(opened) +
            prompt("Quantity: ", "qty", label="C") +
            prompt("Say: ", "name", 0, [0, "F5", 0, "F6"], label="D") +
            call("window_F_close", "w") + log("closed"))


PROMPT_LOCALS = [("name", "CHAR(10)"), ("yn", "CHAR(1)"), ("qty", "INTEGER")]


def prompt_questions():
    """PROMPT on plain lines, FOR CHAR, in a window, and ended by ON KEY."""
    body = (call("rts_deferInterrupt") +
            prompt("Name? ", "name", label="A") + prompt("Sure? ", "yn", 1, label="B") +
            prompt_window_part())
    return program(PROMPT_LOCALS, body), {}


def prompt_in_a_window():
    """The window part alone: plain-line prompts read the terminal even
    when a front end is on."""
    return program(PROMPT_LOCALS, call("rts_deferInterrupt") + prompt_window_part()), {}


PROMPT_EVENTS = ["P|abc|done", "P|y|done", "P|42|done", "P|hi|key2", "closed", "end"]
PROMPT_WINDOW_EVENTS = PROMPT_EVENTS[2:]

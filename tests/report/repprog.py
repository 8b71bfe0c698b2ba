"""Report programs for the tests: a small description of a 4GL REPORT and
the rows sent to it becomes a p-code listing for the test assembler, laid
out the way a compiled report runs (one report function driven by event
numbers, its parameters in module data).

A description is a dict:
  params     [(name, type)]           the report's parameters (module data)
  config     [(option, value)]        the OUTPUT section (event 6)
  external   [(direction, name)]      ORDER EXTERNAL BY keys (event 8)
  order      [(direction, name)]      ORDER BY keys (event 8)
  before     {name: n}                BEFORE GROUP OF name is section n (event 7)
  after      {name: n}                AFTER GROUP OF name is section n (event 7)
  aggregates n                        number of aggregates (config option 13)
  sections   {event: [statement]}     event numbers as the report writer sends them
  start      ("file", name) | ("pipe", command) | ("printer",) | ("screen",) | ("configured",)
  rows       [tuple]                  OUTPUT TO REPORT rows (None is NULL)
  finish     number of FINISH REPORT statements (default 1)
  starts     number of START REPORT statements before the rows (default 1)

Statements: ("print", [item], newline=True), ("skip", n), ("need", n),
("top",), ("pause", text), ("printfile", path), ("ww", item[, right]),
("flush",), ("eval", index, group or None, kind, item[, condition item]),
("code", [line]) p-code lines as they stand.
Items: ("s", text) a text constant, ("p", name) a parameter, ("i", n) an
INTEGER, ("col", n) COLUMN n, ("sp", n) n SPACES, ("using", item, picture),
("clip", item), ("agg", index), ("pageno",), ("lineno",), ("ascii", n),
("gt", item, item) the comparison item > item.
"""
import os
import sys
from decimal import Decimal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from listing import quote  # noqa: E402

FIRST_HEADER, PAGE_HEADER, EVERY_ROW, TRAILER, LAST_ROW, ROW_BEFORE = 13, 14, 15, 16, 17, 11


def before(n):
    return 256 + n


def after(n):
    return 512 + n




def constant(value):
    """The push of an OUTPUT value."""
    if value is None:
        return ["pushNull"]
    if isinstance(value, bool):
        raise TypeError(value)
    if isinstance(value, int):
        return ["pushCon int %d" % value]
    if isinstance(value, Decimal):
        return ["pushCon dec %s" % value]
    return ["pushCon " + quote(value)]


def item(it):
    kind = it[0]
    if kind == "s":
        return ["pushCon " + quote(it[1])]
    if kind == "p":
        return ["pushMod " + it[1]]
    if kind == "i":
        return ["pushInt %d" % it[1]] if -32768 <= it[1] <= 32767 else ["pushCon int %d" % it[1]]
    if kind == "d":
        return ["pushCon dec %s" % it[1]]
    if kind == "col":
        return ["pushInt %d" % it[1], "oper rts_Op1Column"]
    if kind == "sp":
        return ["pushInt %d" % it[1], "oper rts_Op1Spaces"]
    if kind == "using":
        return item(it[1]) + ["pushCon " + quote(it[2]), "oper rts_Op2Using"]
    if kind == "clip":
        return item(it[1]) + ["oper rts_Op1Clipp"]
    if kind == "agg":
        return ["pushInt %d" % it[1], "call1 rts_reportAggr"]
    if kind == "pageno":
        return ["call1 rts_reportPageNo"]
    if kind == "lineno":
        return ["call1 rts_reportLineNo"]
    if kind == "ascii":
        return ["pushInt %d" % it[1], "call1 rts_reportAscii"]
    if kind == "gt":
        return item(it[1]) + item(it[2]) + ["oper rts_Op2Gt"]
    raise ValueError(it)


def statement(st):
    kind = st[0]
    if kind == "print":
        items = st[1]
        newline = st[2] if len(st) > 2 else True
        code = []
        for it in items:
            code += item(it)
        code += ["genList %d" % len(items),
                 "call0 rts_print" if newline else "call0 rts_printNoNewLine"]
        return code
    if kind == "print1":       # one value through rep_F_print
        return item(st[1]) + ["call0 rep_F_print"]
    if kind == "flush":
        return ["call0 rep_F_flush"]
    if kind == "skip":
        return ["pushInt %d" % st[1], "call0 rts_reportSkip"]
    if kind == "need":
        return ["pushInt %d" % st[1], "call0 rts_reportNeed"]
    if kind == "top":
        return ["call0 rts_reportSkipToTopOfPage"]
    if kind == "pause":
        return ["pushCon " + quote(st[1]), "call0 rts_reportPause"]
    if kind == "printfile":
        return ["pushCon " + quote(st[1]), "call0 rts_reportPrintFile"]
    if kind == "ww":
        if len(st) > 2:
            return item(st[1]) + ["pushInt %d" % st[2], "call0 rep_F_printWWRM"]
        return item(st[1]) + ["call0 rep_F_printWW"]
    if kind == "output":        # OUTPUT TO REPORT st[1] of the items st[2]
        code = ["pushInt 0"]
        for it in st[2]:
            code += item(it)
        return code + ["callRep %s %d" % (st[1], len(st[2]) + 1)]
    if kind == "finish":        # FINISH REPORT st[1]
        return finish_code(st[1])
    if kind == "code":
        return list(st[1])
    if kind == "eval":
        _, index, group, agkind, value = st[:5]
        cond = st[5] if len(st) > 5 else None
        code = ["pushInt %d" % index]
        if group is not None:
            code.append("pushInt %d" % group)
        code.append("pushInt %d" % agkind)
        code += item(value)
        if cond is not None:
            code += item(cond)
        name = "rts_reportEvalAggr" + ("Group" if group is not None else "Global")
        name += "Where" if cond is not None else ""
        return code + ["call0 " + name]
    raise ValueError(st)


def config_pairs(pairs):
    code = []
    for option, value in pairs:
        code.append("pushInt %d" % option)
        code += ["pushCon " + quote(value)] if isinstance(value, str) else ["pushCon int %d" % value]
    return code + ["genList %d" % (2 * len(pairs)), "call0 rts_reportConfigure"]


def start_code(start, rep="rep"):
    """START REPORT rep (to the destination start names)."""
    kind = start[0]
    if kind == "file":
        return ["pushInt 3", "pushCon " + quote(start[1]), "callRep %s 2" % rep]
    if kind == "pipe":
        return ["pushInt 4", "pushCon " + quote(start[1]), "callRep %s 2" % rep]
    if kind == "printer":
        return ["pushInt 5", "callRep %s 1" % rep]
    if kind == "configured":
        return ["pushInt 2", "callRep %s 1" % rep]
    raise ValueError(start)


def row_code(row, rep="rep"):
    """OUTPUT TO REPORT rep of the constants of row."""
    code = ["pushInt 0"]
    for v in row:
        code += constant(v)
    return code + ["callRep %s %d" % (rep, len(row) + 1)]


def loop_code(count, values, rep="rep"):
    """OUTPUT TO REPORT rep count times in a loop over P_main's local i
    (0 to count - 1); values are the pushes of one row (they may use i)."""
    return (["pushLoc i", "pushInt 0", "assF", "rows:", "pushLoc i", "pushCon int %d" % count,
             "oper rts_Op2Ge", "*jnz rows_done", "pushInt 0"] + values
            + ["callRep %s %d" % (rep, len(values) + 1), "pushLoc i", "pushLoc i", "pushInt 1",
               "oper rts_Op2Pl", "assF", "*goto rows", "rows_done:"])


def finish_code(rep="rep"):
    return ["pushInt 1", "callRep %s 1" % rep]


def main_code(desc, rep="rep"):
    """START, the rows and FINISH of the description."""
    main = []
    for _ in range(desc.get("starts", 1)):
        main += start_code(desc.get("start", ("configured",)), rep)
    for row in desc.get("rows", []):
        main += row_code(row, rep)
    for _ in range(desc.get("finish", 1)):
        main += finish_code(rep)
    return main


def listing(desc, main=None, others=()):
    """The listing of a program with P_main (main's lines, or START, rows
    and FINISH of desc) and the report function rep of desc; others are
    further reports (desc, function name, variable name)."""
    lines = ["version 5", "module m"]
    reports = [(desc, "rep", "rv")] + list(others)
    for d, _, var in reports:
        lines.append("  data %s ObjectP" % var)
        for name, typ in d.get("params", []):
            lines.append("  data %s %s" % (name, typ))
    lines += ["  function P_main 0 0", "    local i INTEGER"]
    if main is None:
        main = main_code(desc)
    lines += ["    " + line for line in main]
    lines += ["    ret", "  end"]
    for d, name, var in reports:
        lines += report_function(d, name, var)
    lines += ["end", ""]
    return "\n".join(lines)


def report_function(desc, fname, var):
    """The lines of a report function: its set-up passes and sections."""
    sections = {}
    params = [name for name, _ in desc.get("params", [])]
    if params:
        sections[9] = ["pushMod " + p for p in params] + [
            "genList %d" % len(params), "call0 rts_reportRegisterParameter"]
    keys = desc.get("order") or desc.get("external")
    if keys:
        code = []
        for direction, name in keys:
            code += ["pushInt %d" % direction, "pushMod " + name]
        code += ["genList %d" % (2 * len(keys)),
                 "call0 rts_reportRegisterOrderBy" if desc.get("order")
                 else "call0 rts_reportRegisterOrderExternalBy"]
        sections[8] = code
    config = list(desc.get("config", []))
    if desc.get("aggregates"):
        config.append((13, desc["aggregates"]))
    if config:
        sections[6] = config_pairs(config)
    groups = []
    for name, n in desc.get("before", {}).items():
        groups += ["pushInt %d" % n, "pushMod " + name, "call0 rts_reportRegisterGroupBefore"]
    for name, n in desc.get("after", {}).items():
        groups += ["pushInt %d" % n, "pushMod " + name, "call0 rts_reportRegisterGroupAfter"]
    if groups:
        sections[7] = groups
    for event, body in desc.get("sections", {}).items():
        code = []
        for st in body:
            code += statement(st)
        sections[event] = code

    lines = ["  function %s -1 0" % fname, "    pushMod " + var, "    call0 rts_reportSelect",
             "    repSetOp"]
    for event in sorted(sections):
        lines.append("    *jpe %d e%d" % (event, event))
    lines.append("    ret")
    for event in sorted(sections):
        lines.append("  e%d:" % event)
        lines += ["    " + line for line in sections[event]]
        lines.append("    ret")
    lines.append("  end")
    return lines

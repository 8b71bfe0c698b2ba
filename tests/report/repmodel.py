"""An independent model of the report writer's output: what a report
program (a description of tests/report/repprog.py) must write, computed
from the layout rules of reports:

- A page has L lines (default 66), a top margin T (3), a bottom margin B
  (3), a left margin (5, blanks before every printed line), a trailer of TS
  lines (0). Lines are counted from the top of the page, top margin
  included; when the count reaches L - B - TS the page ends: the trailer
  section is placed at line L - B - TS (empty lines fill up to it), then
  the bottom margin's empty lines, or only the top-of-page character when
  one is configured and TS is 0.
- A page begins with T empty lines and the page header section (the first
  page with FIRST PAGE HEADER when the report has one). The first header
  is printed at the first row; later headers when something is printed on
  a page that has not begun, and when SKIP reaches the page end.
- Every PRINT appends to the current line; numbers right-aligned in their
  display width (INTEGER 11, SMALLINT 6, DECIMAL(p,s) p+2), CHAR at full
  width, COLUMN pads the line; a line ends at the end of a PRINT without
  ";". Each line end inside a printed value is a line of the page too.
- Group changes run AFTER GROUP sections innermost first (with the previous
  row), then BEFORE GROUP sections outermost first; aggregates of a group
  are reset after its AFTER GROUP (to NULL, or 0 with aggregate-zero).
- SKIP n ends a pending line (one of the n), then writes empty lines, but
  a page end stops it (trailer and next header follow). NEED n starts a new
  page when fewer than n lines are left (not on a page that holds only its
  header). SKIP TO TOP OF PAGE ends the page and holds the next header
  until the next line is printed (dropped when nothing follows).
- WORDWRAP breaks a text at blanks so that it stays left of the right
  margin, continuing lines under its first column.
- ASCII 0 printed into a file is a byte 0; the same four characters
  "\\0x0" as data stay as they are.
"""
from decimal import Decimal, ROUND_HALF_UP

import repprog as P

INT_MAX = 2 ** 31 - 1


# --- values ------------------------------------------------------------------

def parse_type(t):
    if t == "INTEGER":
        return ("INTEGER",)
    if t == "SMALLINT":
        return ("SMALLINT",)
    name, args = t.split("(")
    nums = [int(x) for x in args.rstrip(")").split(",")]
    if name == "DECIMAL":
        return ("DECIMAL", nums[0], nums[1] if len(nums) > 1 else 0)
    return (name, nums[0])


def convert(typ, v):
    """A row value assigned to a parameter of type typ."""
    if v is None:
        return None
    kind = typ[0]
    if kind in ("CHAR", "VARCHAR"):
        s = str(v)[:typ[1]]
        if kind == "VARCHAR" and s == "":
            return None          # an empty VARCHAR is NULL
        if kind == "CHAR" and s == "":
            return None
        return s
    if kind in ("INTEGER", "SMALLINT"):
        return int(v)
    if kind == "DECIMAL":
        return Decimal(v).quantize(Decimal(1).scaleb(-typ[2]), rounding=ROUND_HALF_UP)
    raise ValueError(typ)


def rjust(text, width):
    return text.rjust(width)[-width:] if len(text) <= width else "*" * width


def display(value):
    """The text a value adds to a line (display-list formatting)."""
    typ, v = value
    kind = typ[0]
    if kind == "TEXT":
        return v
    if kind == "CHAR":
        return (v or "").ljust(typ[1])
    if kind == "VARCHAR":
        return v if v else " "
    if kind == "INTEGER":
        return " " * 11 if v is None else rjust(str(v), 11)
    if kind == "SMALLINT":
        return " " * 6 if v is None else rjust(str(v), 6)
    if kind == "DECIMAL":
        p, s = typ[1], typ[2]
        width = p + 2 + (1 if p == s else 0)
        if v is None:
            return " " * width
        return rjust(str(Decimal(v).quantize(Decimal(1).scaleb(-s), rounding=ROUND_HALF_UP)), width)
    raise ValueError(value)


def using(value, picture):
    """USING for pictures of '#', '&', '<', '-', ',', '.' and literals."""
    typ, v = value
    if v is None:
        return " " * len(picture)
    places = "#&<-"
    dot = picture.find(".")
    int_pic = picture if dot < 0 else picture[:dot]
    frac_pic = "" if dot < 0 else picture[dot + 1:]
    int_places = sum(1 for c in int_pic if c in places)
    frac_places = sum(1 for c in frac_pic if c in places)
    x = Decimal(v).quantize(Decimal(1).scaleb(-frac_places), rounding=ROUND_HALF_UP)
    negative = x < 0
    ip, _, fp = format(abs(x), "f").partition(".")
    int_digits = 0 if ip == "0" else len(ip)
    digits = (ip if int_digits else "") + fp
    if int_digits > int_places:
        return "*" * len(picture)
    out = []
    idx = int_digits - int_places
    shown_nonzero = False
    seen_dot = False
    fills = []
    for c in picture:
        if c in places:
            if idx >= 0 or seen_dot:
                d = digits[idx] if 0 <= idx < len(digits) else "0"
                out.append(d)
                shown_nonzero = shown_nonzero or d != "0"
            else:
                out.append({"#": " ", "&": "0", "<": "<", "-": "-" if negative else " "}[c])
            fills.append(c)
            idx += 1
        elif c == ",":
            if shown_nonzero:
                out.append(",")
            else:
                first = next((f for f in fills if f in "&<#"), None)
                out.append({"&": "0", "<": "<", "#": " ", None: " "}[first])
        elif c == ".":
            seen_dot = True
            out.append(".")
        else:
            out.append(c)
    # Only the sign nearest to the digits stays.
    signs = [i for i, c in enumerate(out) if c == "-"]
    for i in signs[:-1]:
        out[i] = " "
    return "".join(out).replace("<", "")


# --- aggregates ----------------------------------------------------------------

DEC12_NULL = (("DECIMAL", 12, 0), None)


class Aggregate:
    def __init__(self):
        self.count, self.group, self.kind, self.value = 0, -1, 0, DEC12_NULL

    def init(self):
        self.count, self.value = 0, DEC12_NULL

    def reset(self, zero):
        self.count = 0
        if zero:
            if self.value[0][0] not in ("CHAR", "VARCHAR"):
                self.value = (("DECIMAL", 10, 0), 0)
        else:
            self.value = (self.value[0], None)

    def eval(self, kind, value):
        self.kind = kind
        typ, v = value
        if v is None:
            return
        self.count += 1
        if self.count == 1:
            if kind == 0:
                return
            if kind in (2, 3) and typ[0] == "SMALLINT":
                typ = ("INTEGER",)
            self.value = (typ, v)
            return
        if kind in (2, 3):
            t, s = self.value
            total = s + v
            if t[0] == "INTEGER" and typ[0] in ("INTEGER", "SMALLINT") and abs(total) <= INT_MAX:
                self.value = (("INTEGER",), total)
            else:
                self.value = (("DECIMAL", None, None), Decimal(total))
        elif kind in (4, 5):
            cur = self.value[1]
            if (kind == 4 and v < cur) or (kind == 5 and v > cur):
                self.value = (self.value[0], v)

    def result(self):
        if self.kind == 0:
            return (("INTEGER",), self.count)
        if self.kind == 3 and self.count:
            return (("DECIMAL", None, None), Decimal(self.value[1]) / self.count)
        return self.value


# --- the report ------------------------------------------------------------------

class Model:
    def __init__(self, desc, aggregate_zero=False, dbprint=None, gui=False):
        self.desc = desc
        self.types = {n: parse_type(t) for n, t in desc.get("params", [])}
        self.names = [n for n, _ in desc.get("params", [])]
        self.vars = {n: None for n in self.names}
        self.row = dict(self.vars)
        self.L, self.T, self.B, self.left, self.right = 66, 3, 3, 5, 0
        self.TS, self.HS, self.first_header, self.top_char = 0, 0, -1, ""
        kind = desc.get("start", ("configured",))[0]
        configured = [o for o, _ in desc.get("config", []) if o in (0, 1, 2)]
        self.dest = "screen" if kind == "screen" or (kind == "configured" and not configured) else "file"
        self.aggregate_zero = aggregate_zero
        self.aggregates = []
        keys = desc.get("external") or desc.get("order") or []
        self.groups = []               # [name, before, after]
        for _, name in keys:
            self.group(name)
        for name, n in desc.get("before", {}).items():
            self.group(name)[1] = n
        for name, n in desc.get("after", {}).items():
            self.group(name)[2] = n
        for option, value in desc.get("config", []):
            self.configure(option, value)
        if desc.get("aggregates"):
            self.aggregates = [Aggregate() for _ in range(desc["aggregates"])]
        self.out = bytearray()

    def group(self, name):
        for g in self.groups:
            if g[0] == name:
                return g
        g = [name, 0, 0]
        self.groups.append(g)
        return g

    def configure(self, option, value):
        if option == 3:
            self.left = value
        elif option == 4:
            self.right = value
        elif option == 5:
            self.T = value
        elif option == 6:
            self.B = value
        elif option == 7:
            self.L = value
        elif option == 8:
            v = value
            self.top_char = {"\\f": "\f", "\\n": "\n"}.get(v[:2], "") if v.startswith("\\") else \
                chr(ord(v[1]) & 0x1f) if v.startswith("^") and len(v) > 1 else v[:1]
        elif option == 10 and value >= 0:
            self.TS = value
        elif option == 11 and value >= 0:
            self.HS = value
        elif option == 12:
            self.first_header = value

    # -- page state --
    def end(self):
        return self.L - self.B - self.TS

    def start(self):
        self.page, self.line = 0, 0     # line: lines ended on the page
        self.begun = self.in_trailer = False
        self.header_running = False
        self.held = False               # header waiting in the buffer
        self.held_lines = 0             # its line ends (counted already)
        self.buf = []                   # [(text, is_nul)] pieces of the pending text
        self.first_row = True
        self.after_header = 0
        for a in self.aggregates:
            a.init()

    def buf_text(self):
        return "".join(t for t, _ in self.buf)

    def write(self, text):
        self.out += text.encode("latin-1")

    # -- lines --
    def emit_line(self, pieces, newline):
        data = bytearray(b" " * max(self.left, 0))
        for text, nul in pieces:
            if nul and self.dest != "screen":
                data += b"\0"
            else:
                data += text.encode("latin-1")
        if newline:
            data += b"\n"
        self.out += data

    def split_buffer(self):
        """The pending text as lines: lists of pieces."""
        lines, cur = [], []
        for text, nul in self.buf:
            if nul:
                cur.append((text, True))
                continue
            parts = text.split("\n")
            for i, part in enumerate(parts):
                if i:
                    lines.append(cur)
                    cur = []
                if part:
                    cur.append((part, False))
        lines.append(cur)
        return lines

    def end_line(self, newline):
        if self.header_running and self.held:
            if newline:
                self.skip(1)
            return
        lines = self.split_buffer()
        held_count = 0
        if self.held:
            self.line -= self.held_lines
            held_count = self.held_region_breaks
        self.buf = []
        self.held = False
        self.held_lines = 0
        for i, pieces in enumerate(lines):
            last = i == len(lines) - 1
            if not self.begun and not self.header_running and not self.in_trailer:
                self.header()
            self.emit_line(pieces, not last or newline)
            if last:
                break
            self.line += 1
            if i >= held_count and self.page_full():
                self.trailer()
        if newline:
            self.line += 1
            if self.page_full():
                self.trailer()

    def page_full(self):
        return not self.header_running and not self.in_trailer and self.line >= self.end()

    def skip(self, n):
        for _ in range(n):
            if self.header_running and self.held:
                self.buf.append(("\n", False))
                self.held_lines += 1
            else:
                self.write("\n")
            self.line += 1
            if self.page_full():
                self.trailer()
                self.header()
                break

    def header(self, held=False, first=False):
        self.page = 1 if first else self.page + 1
        self.line = 0
        self.begun = True
        self.held = held
        self.held_lines = 0
        self.header_running = True
        self.skip(self.T)
        self.run(P.FIRST_HEADER if first else P.PAGE_HEADER)
        self.header_running = False
        self.after_header = self.line
        if held:
            self.held_region_breaks = self.buf_text().count("\n")

    def trailer(self):
        if self.in_trailer:
            return
        self.in_trailer = True
        had = self.line != 0 or self.buf
        if had and (self.TS or not self.top_char):
            self.skip(self.end() - self.line)
        self.run(P.TRAILER)
        if self.buf:
            self.end_line(False)
        if had:
            if self.top_char:
                self.write(self.top_char)
            else:
                self.skip(self.B)
        self.in_trailer = False
        self.begun = False
        self.line = 0

    def header_if_needed(self):
        if not self.begun:
            self.header()

    # -- statements --
    def value(self, it):
        kind = it[0]
        if kind == "s":
            return (("TEXT",), it[1])
        if kind == "p":
            return (self.types[it[1]], self.vars[it[1]])
        if kind == "i":
            return (("INTEGER",), it[1])
        if kind == "d":
            return (("DECIMAL", 16, 2), Decimal(it[1]))
        if kind == "agg":
            return self.aggregates[it[1]].result()
        if kind == "pageno":
            return (("INTEGER",), self.page)
        if kind == "lineno":
            running = self.header_running or self.in_trailer
            return (("INTEGER",), 0 if running else self.line)
        if kind == "gt":
            a, b = self.value(it[1])[1], self.value(it[2])[1]
            return (("INTEGER",), None if a is None or b is None else int(a > b))
        raise ValueError(it)

    def append(self, it):
        kind = it[0]
        if kind == "col":
            cur = self.buf_text().split("\n")[-1]
            if len(cur) < it[1] - 1:
                self.buf.append((" " * (it[1] - 1 - len(cur)), False))
            return
        if kind == "sp":
            self.buf.append((" " * it[1], False))
            return
        if kind == "ascii":
            self.buf.append(("\\0x0", True) if it[1] == 0 else (chr(it[1]), False))
            return
        if kind == "using":
            self.buf.append((using(self.value(it[1]), it[2]), False))
            return
        if kind == "clip":
            typ, v = self.value(it[1])
            self.buf.append(((v or "").rstrip(" ") if typ[0] != "TEXT" else v.rstrip(" "), False))
            return
        self.buf.append((display(self.value(it)), False))

    def column(self):
        return len(self.buf_text().split("\n")[-1])

    def wordwrap(self, it, right):
        typ, v = self.value(it)
        r = right - self.left
        if typ[0] not in ("CHAR", "VARCHAR", "TEXT"):
            self.append(it)
            return
        text = (v or "").rstrip(" ")
        c, b = self.column(), len(text)
        if r >= b + c or r - c < 1:
            self.append(it)
            return
        room, pos = r - c, 0
        while True:
            take = b - pos
            if take > room:
                window = text[pos:pos + room + 1]
                k = window.rfind(" ")
                take = room if k < 0 else (k + 1 if k < room else k)
            self.buf.append((text[pos:pos + take], False))
            pos += take
            if pos >= b:
                break
            while pos < b and text[pos] == " ":
                pos += 1
            if pos >= b:
                break
            self.end_line(True)
            self.header_if_needed()
            self.buf.append((" " * c, False))
        cur = self.column()
        if cur < r:
            self.buf.append((" " * (r - cur), False))

    def statement(self, st):
        kind = st[0]
        if kind == "print":
            self.header_if_needed()
            for it in st[1]:
                self.append(it)
            if len(st) < 3 or st[2]:
                self.end_line(True)
        elif kind == "print1":
            self.header_if_needed()
            self.append(st[1])
        elif kind == "flush":
            self.header_if_needed()
            self.end_line(True)
        elif kind == "skip":
            n = st[1]
            if self.buf:
                self.end_line(True)
                n -= 1
            self.header_if_needed()
            self.skip(n)
        elif kind == "need":
            n = st[1]
            if self.in_trailer or self.header_running or not self.begun:
                return
            if self.end() >= n + self.line:
                return
            if self.line <= self.after_header and not self.buf:
                return
            if self.buf:
                self.end_line(True)
            if self.begun:
                self.trailer()
            self.header()
        elif kind == "top":
            if self.first_row or self.header_running or self.in_trailer:
                return
            if self.line <= self.HS + self.T:
                return
            if self.buf:
                self.end_line(True)
            if self.begun:
                self.trailer()
            self.header(held=True)
        elif kind == "pause":
            if self.dest == "screen":
                self.write(st[1])
        elif kind == "printfile":
            with open(st[1], "rb") as f:
                data = f.read().decode("latin-1")
            lines = data.split("\n")
            if lines and lines[-1] == "":
                lines.pop()
            for text in lines:
                self.header_if_needed()
                self.buf.append((text.replace("\0", ""), False))
                self.end_line(True)
        elif kind == "ww":
            self.header_if_needed()
            self.wordwrap(st[1], st[2] if len(st) > 2 else self.right)
        elif kind in ("output", "finish"):
            pass                        # statements of another report
        elif kind == "eval":
            _, index, group, agkind, value = st[:5]
            a = self.aggregates[index]
            a.group = -1 if group is None else group
            v = self.value(value)
            if len(st) > 5 and self.value(st[5])[1] != 1:
                v = (v[0], None)
            a.eval(agkind, v)
        else:
            raise ValueError(st)

    def run(self, event, header_first=False):
        if header_first and not self.begun and self.page:
            self.header()
        for st in self.desc.get("sections", {}).get(event, []):
            self.statement(st)

    # -- rows --
    def changed(self, name):
        a, b = self.vars[name], self.row[name]
        if a is None or b is None:
            return (a is None) != (b is None)
        return a != b

    def after_groups(self, from_index):
        for g in reversed(self.groups[from_index:]):
            if g[2] > 0:
                self.run(P.after(g[2]), header_first=True)
            for a in self.aggregates:
                if a.group == g[2]:
                    a.reset(self.aggregate_zero)

    def every_row(self, values):
        for name, v in zip(self.names, values):
            self.row[name] = convert(self.types[name], v)
        changed = None
        if self.page:
            for i, g in enumerate(self.groups):
                if self.changed(g[0]):
                    changed = i
                    break
        if changed is not None:
            self.after_groups(changed)
        self.vars = dict(self.row)
        if self.first_row:
            self.first_row = False
            self.header(first=self.first_header >= 0)
            changed = 0 if self.groups else None
        if changed is not None:
            for g in self.groups[changed:]:
                self.run(P.before(g[1]))
        self.run(P.ROW_BEFORE)
        self.run(P.EVERY_ROW, header_first=True)

    def finish(self):
        if self.groups:
            self.after_groups(0)
        self.run(P.LAST_ROW)
        if not self.held:
            if self.buf:
                self.end_line(True)
            if self.begun:
                self.trailer()

    def output(self, finish=True):
        """Runs the description's rows (and FINISH); returns the bytes
        written."""
        self.start()
        rows = self.desc.get("rows", [])
        for row in rows:
            self.every_row(row)
        if rows and finish:
            self.finish()
        return bytes(self.out)

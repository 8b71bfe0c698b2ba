"""Texts of the test assembler's listings shared by the test scripts."""


def quote(text):
    """A text as a quoted constant of a listing: quote and backslash
    escaped, newline and tab by name, other bytes outside printable ASCII
    in hex."""
    out = []
    for ch in text:
        if ch in '"\\':
            out.append("\\" + ch)
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ord(ch) < 32 or ord(ch) > 126:
            out.append("\\x%02x" % ord(ch))
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


# --- instructions that push values and call builtins ---------------------------------------


class Raw(list):
    """Instructions that push one value (a variable, a builtin's result)."""


def con(text):
    """A text constant of the listing."""
    return "pushCon " + quote(text)


def push(value):
    """The instructions that push a value: Raw as it is, a list as a list
    of its items, an int as a SMALLINT constant, anything else as a text."""
    if isinstance(value, Raw):
        return list(value)
    if isinstance(value, list):
        out = []
        for item in value:
            out += push(item)
        return out + ["genList %d" % len(value)]
    if isinstance(value, int):
        return ["pushInt %d" % value]
    return [con(value)]


def call(name, *args):
    """A builtin called for no result."""
    out = []
    for a in args:
        out += push(a)
    return out + ["call0 %s" % name]


def result(name, *args):
    """A builtin's result as an argument of another."""
    out = []
    for a in args:
        out += push(a)
    return Raw(out + ["call1 %s" % name])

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

"""An independent reader of compiled form files (.pzf), written from the
file format alone, and a plain-text dump of what it read.

The file is text: record lines (fields separated by "^", "\\" making the
next character literal), plain screen lines and four section lines
"screenFields N", "formFields N", "screenRecords N" and "keyLabels N".
"""

FIELD_NAMES = (
    "name", "arrayCount", "line", "column", "screen", "width", "entries",
    "lineStep", "columnStep", "perLine", "flags", "attribute", "spare", "type",
    "picture", "comment", "default", "include", "format", "program", "widget",
    "class", "config", "labels", "colorCond", "options")
# Field letters of the screen-field record: U text, h int16, u uint16, d int32.
FIELD_LETTERS = "UhuuhuuuuuhhhhUUUUUUUUUdUU"


class FormatError(Exception):
    pass


def split_record(line):
    """The fields of a record line, escapes resolved."""
    fields, cur, i = [], [], 0
    while i < len(line):
        c = line[i]
        if c == "\\" and i + 1 < len(line):
            cur.append(line[i + 1])
            i += 2
            continue
        if c == "^":
            fields.append("".join(cur))
            cur = []
        else:
            cur.append(c)
        i += 1
    fields.append("".join(cur))
    return fields


def convert(letter, text):
    if letter == "U":
        return text
    value = int(text) if text not in ("", "-") else 0
    if letter == "h":
        value &= 0xFFFF
        return value - 0x10000 if value >= 0x8000 else value
    if letter == "u":
        return value & 0xFFFF
    return value  # d


class Lines:
    def __init__(self, data):
        text = data.decode("latin-1")
        if not text.endswith("\n"):
            raise FormatError("no newline at the end")
        self.lines = text[:-1].split("\n")
        self.at = 0

    def next(self):
        if self.at >= len(self.lines):
            raise FormatError("file ends early")
        self.at += 1
        return self.lines[self.at - 1]

    def record(self, letters):
        fields = split_record(self.next())
        fields += [""] * (len(letters) - len(fields))
        return [convert(l, f) for l, f in zip(letters, fields)]

    def section(self, word):
        parts = self.next().split(" ")
        if len(parts) != 2 or parts[0] != word:
            raise FormatError("expected section " + word)
        return int(parts[1])


def decode(data):
    """A dict of everything the file holds."""
    src = Lines(data)
    form = {"version": src.record("U")[0]}
    lines, columns, nscreens, delimiters = src.record("hhhU")
    form.update(lines=lines, columns=columns, delimiters=delimiters, screens=[])
    for _ in range(nscreens):
        count, title = src.record("hU")
        form["screens"].append({"title": title,
                                "lines": [src.next() for _ in range(count)]})
    form["fields"] = []
    for _ in range(src.section("screenFields")):
        f = dict(zip(FIELD_NAMES, src.record(FIELD_LETTERS)))
        f["entryList"] = [tuple(src.record("hhh")) for _ in range(f["entries"])]
        f["keyLabels"] = [tuple(src.record("hU")) for _ in range(f["labels"])]
        form["fields"].append(f)
    form["formFields"] = [tuple(src.record("UU")) for _ in range(src.section("formFields"))]
    form["records"] = []
    for _ in range(src.section("screenRecords")):
        name, members, vertical, numbered, rows, column, line, width, height = \
            src.record("Uhhhhhhhh")
        form["records"].append({
            "name": name, "vertical": vertical, "numbered": numbered, "rows": rows,
            "geometry": (column, line, width, height),
            "members": [tuple(src.record("UU")) for _ in range(members)]})
    form["keyLabels"] = [tuple(src.record("hU")) for _ in range(src.section("keyLabels"))]
    if src.at != len(src.lines):
        raise FormatError("lines after the last section")
    return form


def visible(text):
    """Graphics codes and other control characters as \\xNN."""
    return "".join(c if " " <= c <= "~" else "\\x%02x" % ord(c) for c in text)


def dump(form):
    """A line-per-item text of a decoded form."""
    out = ["version %s" % form["version"],
           "form lines=%d columns=%d delimiters=%r" % (
               form["lines"], form["columns"], form["delimiters"])]
    for i, s in enumerate(form["screens"]):
        out.append("screen %d title=%r lines=%d" % (i, s["title"], len(s["lines"])))
        out += ["  |%s|" % visible(l) for l in s["lines"]]
    for f in form["fields"]:
        out.append("field %s screen=%d line=%d column=%d width=%d entries=%d "
                   "steps=%d,%d perLine=%d arrayCount=%d" % (
                       f["name"], f["screen"], f["line"], f["column"], f["width"],
                       f["entries"], f["lineStep"], f["columnStep"], f["perLine"],
                       f["arrayCount"]))
        out.append("  flags=0x%04x attribute=0x%04x type=%d spare=%d" % (
            f["flags"] & 0xFFFF, f["attribute"] & 0xFFFF, f["type"], f["spare"]))
        for key in FIELD_NAMES[14:23] + ("colorCond", "options"):
            if f[key] != "":
                out.append("  %s=%r" % (key, f[key]))
        out += ["  entry %d,%d,%d" % e for e in f["entryList"]]
        out += ["  key %d %r" % k for k in f["keyLabels"]]
    out += ["formField %s -> %s" % ff for ff in form["formFields"]]
    for r in form["records"]:
        out.append("record %s rows=%d vertical=%d numbered=%d geometry=%d,%d,%d,%d" % (
            (r["name"], r["rows"], r["vertical"], r["numbered"]) + r["geometry"]))
        out += ["  member %s -> %s" % m for m in r["members"]]
    out += ["keyLabel %d %r" % k for k in form["keyLabels"]]
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    import sys
    with open(sys.argv[1], "rb") as fh:
        sys.stdout.write(dump(decode(fh.read())))

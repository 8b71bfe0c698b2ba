#!/usr/bin/env python3
"""Fails on an include of a floor that the including floor does not use.

The floors and the floors each one uses are listed in cmake/floors.txt
(CMake reads the same list for the include views and the links). A source
file of a floor may include headers of its own floor and of the floors on
its line only. Prints each offending line as file:line and exits 1 when
there is one; also refuses a list that names a floor before its line.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
uses = {}
for n, line in enumerate((root / "cmake" / "floors.txt").read_text().splitlines(), 1):
    m = re.match(r"([a-z]+):(.*)$", line)
    if not m:
        continue
    floor, deps = m.group(1), m.group(2).split()
    for d in deps:
        if d not in uses:
            sys.exit("cmake/floors.txt:%d: %s uses %s, which is not a floor above it" % (n, floor, d))
    uses[floor] = set(deps)
if not uses:
    sys.exit("check-layers: no floors in cmake/floors.txt")
include = re.compile(r'^\s*#\s*include\s*"([A-Za-z0-9_]+)/')

bad = 0
counted = 0
for floor in uses:
    for path in sorted((root / floor).rglob("*")):
        if path.suffix not in (".cpp", ".h", ".c", ".y", ".l", ".hpp"):
            continue
        for n, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            hit = include.match(line)
            if not hit:
                continue
            counted += 1
            target = hit.group(1)
            if target not in uses:
                print(f"{path.relative_to(root)}:{n}: includes outside the floors: {line.strip()}")
                bad += 1
            elif target != floor and target not in uses[floor]:
                print(f"{path.relative_to(root)}:{n}: {floor} includes {target}, a floor it does not use")
                bad += 1
print(f"check-layers: {counted} includes, {bad} outside the floors used", file=sys.stderr)
sys.exit(1 if bad else 0)

#!/usr/bin/env python3
"""Fails on an include that points up the floors of the run-time.

The floors and their order are those of TOV_FLOORS in cmake/Tov.cmake. A
source file of a floor may include headers of its own floor and of the
floors below it only; tools/ is the top floor. Prints each offending line
as file:line and exits 1 when there is one.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
cmake = (root / "cmake" / "Tov.cmake").read_text()
m = re.search(r"set\(TOV_FLOORS([^)]*)\)", cmake)
if not m:
    sys.exit("check-layers: no TOV_FLOORS in cmake/Tov.cmake")
floors = m.group(1).split()
rank = {name: i for i, name in enumerate(floors)}
include = re.compile(r'^\s*#\s*include\s*"([A-Za-z0-9_]+)/')

bad = 0
counted = 0
for floor in floors:
    for path in sorted((root / floor).rglob("*")):
        if path.suffix not in (".cpp", ".h", ".c", ".y", ".l", ".hpp"):
            continue
        for n, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            hit = include.match(line)
            if not hit:
                continue
            counted += 1
            target = hit.group(1)
            if target not in rank:
                print(f"{path.relative_to(root)}:{n}: includes outside the floors: {line.strip()}")
                bad += 1
            elif rank[target] > rank[floor]:
                print(f"{path.relative_to(root)}:{n}: {floor} includes the higher floor {target}")
                bad += 1
print(f"check-layers: {counted} includes, {bad} upward", file=sys.stderr)
sys.exit(1 if bad else 0)

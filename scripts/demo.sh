#!/usr/bin/env bash
# demo.sh STAGE: shows the staged programs at work.
set -euo pipefail
stage=$(cd "$1" && pwd)
export TOVDIR=$stage
echo "staged install tree: $stage"
ls "$stage"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo
echo "== tovrun -V"
"$stage/bin/tovrun" -V

echo
echo "== tovmkmsg: compile a message source and turn it back into source"
cat >"$work/demo.msg" <<'MSG'
# A message source: ".N" opens message N, the lines below are its text.
.-100
Hello from message -100: %s
.1
A help text
of two lines.
MSG
"$stage/bin/tovmkmsg" "$work/demo.msg" "$work/demo.cmg"
echo "compiled $(stat -c %s "$work/demo.cmg") bytes:"
od -A d -t x1 "$work/demo.cmg" | head -4
"$stage/bin/tovmkmsg" -r "$work/demo.cmg"

echo
echo "== tovrun: the hello program (scripts/hello.lst, assembled for the demo)"
root=$(cd "$(dirname "$0")/.." && pwd)
tovasm=$(dirname "$stage")/tools/asm/tovasm
if [ -x "$tovasm" ]; then
  "$tovasm" "$root/scripts/hello.lst" "$work/hello.pzx"
  set +e
  "$stage/bin/tovrun" "$work/hello.pzx"
  rc=$?
  set -e
  echo "exit status: $rc"
else
  echo "(the p-code assembler is built with the tests; not found at $tovasm)"
fi

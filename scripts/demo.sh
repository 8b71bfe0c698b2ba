#!/usr/bin/env bash
# demo.sh STAGE [--interactive | --gui]: shows the staged programs at work.
#
# Without an option: the version, a message file, the hello program, then
# the demo application of scripts/demo (customers and orders on a SQLite
# database): its report printed, and one session of its menu in a tmux
# terminal driven by scripted keys, with the screens it showed.
# With --interactive: makes the application and runs it at this terminal.
# With --gui: the same on the graphical front end, on the X display of
# DISPLAY (the runner starts the display daemon and its wish).
#
# The application is assembled by the p-code assembler tovasm, a tool of
# the build tree that is not installed: it is taken from TOVASM when that
# is set, else from the build tree around STAGE, else from this source
# tree's build/, else from PATH.
set -euo pipefail
usage() { echo "usage: $0 STAGE [--interactive | --gui]" >&2; exit 2; }
[ $# -ge 1 ] || usage
stage=$(cd "$1" && pwd)
mode=${2:-}
case "$mode" in
  "" | --interactive | --gui) ;;
  *) usage ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${TOVASM:-}" ]; then
  tovasm=$TOVASM
else
  tovasm=
  for candidate in "$(dirname "$stage")/tools/asm/tovasm" "$root/build/tools/asm/tovasm" \
                   "$(command -v tovasm || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
      tovasm=$candidate
      break
    fi
  done
fi
export TOVDIR=$stage
unset TOVPROFILE TOVLDPATH TOVSOURCEPATH TOVWINDOWID DBPATH TOVDBPATH

work=$(mktemp -d)
sock=tovdemo-$$
cleanup() {
  if [ -n "${TMUX_STARTED:-}" ]; then
    tmux -L "$sock" kill-server 2>/dev/null || true
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$sock"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The demo application in $work/app: the database made by the sqlite3
# shell, its schema files, the compiled form and the assembled program.
app=$work/app
# Why the programs cannot be assembled, and how to get the assembler.
no_assembler() {
  if [ -n "${TOVASM:-}" ]; then
    echo "demo.sh: TOVASM names $TOVASM, which is no program that can be run." >&2
  else
    echo "demo.sh: the p-code assembler tovasm was not found: it is built in a build tree" >&2
    echo "(tools/asm/tovasm) and not installed with $stage. Build it with" >&2
    echo "  cmake -S $root -B $root/build && cmake --build $root/build --target tovasm" >&2
    echo "or name it in TOVASM." >&2
  fi
}
make_app() {
  if [ -z "$tovasm" ] || [ ! -x "$tovasm" ]; then
    no_assembler
    return 1
  fi
  mkdir -p "$app"
  cp "$root/scripts/demo/customer.per" "$app/"
  (
    cd "$app"
    sqlite3 demo.db <"$root/scripts/demo/demo.sql"
    DBPATH=. "$stage/bin/tovschema" demo
    TOVDBPATH=. "$stage/bin/tovform" -s customer.per
    "$tovasm" "$root/scripts/demo/demo.lst" demo.pzx
  )
}

if [ -n "$mode" ]; then
  if [ "$mode" = --gui ] && [ -z "${DISPLAY:-}" ]; then
    echo "demo.sh: --gui shows the application on the X display of DISPLAY, which is not set." >&2
    exit 2
  fi
  make_app
  echo "The demo application: choose Query, Add, Report or Exit with their first"
  echo "letter; in the form Tab moves on, Escape adds the customer, Control-C"
  echo "cancels."
  if [ "$mode" = --gui ]; then
    echo "It opens on the display $DISPLAY."
    export TOVGUI=1
  fi
  echo "Press Return to start."
  read -r _
  set +e
  (cd "$app" && DBPATH=. "$stage/bin/tovrun-sqlite" demo.pzx)
  rc=$?
  set -e
  echo "exit status: $rc"
  echo "the customers now in the database:"
  sqlite3 -header -column "$app/demo.db" "select * from customer order by id"
  exit "$rc"
fi

echo "staged install tree: $stage"
ls "$stage"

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
if [ -n "$tovasm" ] && [ -x "$tovasm" ]; then
  "$tovasm" "$root/scripts/hello.lst" "$work/hello.pzx"
  set +e
  "$stage/bin/tovrun" "$work/hello.pzx"
  rc=$?
  set -e
  echo "exit status: $rc"
else
  no_assembler
  exit 1
fi

echo
echo "== the demo application (scripts/demo): customers and their orders on SQLite"
echo "sqlite3 demo.db < demo.sql; tovschema demo; tovform customer.per; tovasm demo.lst demo.pzx"
make_app
sqlite3 "$app/demo.db" "select count(*) || ' customers, ' from customer;
                        select count(*) || ' orders' from orders;" | paste -sd ' '

echo
echo "== the report: tovrun-sqlite demo.pzx report (ORDER BY, groups and totals)"
# The page is 22 lines long: its blank end is not printed.
(cd "$app" && DBPATH=. "$stage/bin/tovrun-sqlite" demo.pzx report) |
  sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'

if ! command -v tmux >/dev/null; then
  echo "(tmux is not installed: the session in a terminal is left out)"
  exit 0
fi

echo
echo "== a session in a terminal (tmux, 80x24), the keys typed by this script"
TMUX_STARTED=1
tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 24 \
  "cd '$app' && env TERM=tmux TOVDIR='$stage' DBPATH=. '$stage/bin/tovrun-sqlite' demo.pzx 2>err; echo \$? >rc" \; \
  set-option remain-on-exit on >/dev/null

# The pane as text; line-drawing cells as +, - and |; a run of blank
# rows as one row of ":".
screen() {
  tmux -L "$sock" capture-pane -p -e -t 0 | python3 -c '
import re, sys
text = sys.stdin.read()
out, acs = [], False
for part in re.split(r"(\x1b\[[0-9;]*[A-Za-z]|\x0e|\x0f)", text):
    if part == "\x0e":
        acs = True
    elif part == "\x0f":
        acs = False
    elif part.startswith("\x1b"):
        if part.endswith("m") and part[2:-1] in ("", "0"):
            acs = False
    else:
        out.append(part.translate(str.maketrans("lkjmqxtuvwn", "++++-|+++++")) if acs else part)
rows = [r.rstrip() for r in "".join(out).split("\n")][:24]
while rows and not rows[-1]:
    rows.pop()
shown = []
for r in rows:
    if r or not shown or shown[-1] not in ("", "  :"):
        shown.append(r)
    else:
        shown[-1] = "  :"
print("\n".join(r if r == "  :" else "  | " + r for r in shown))'
}

# Waits (at most 10 s) until the pane shows the text.
wait_for() {
  local i
  for ((i = 0; i < 200; i++)); do
    if tmux -L "$sock" capture-pane -p -t 0 | grep -qF -- "$1"; then
      return 0
    fi
    if [ -s "$app/rc" ]; then
      break
    fi
    sleep 0.05
  done
  echo "demo: \"$1\" never came on the screen; the screen:" >&2
  screen >&2
  cat "$app/err" >&2 2>/dev/null || true
  exit 1
}

keys() { tmux -L "$sock" send-keys -t 0 "$@"; }

# Escape (the accept key) alone: the key decoder waits half a second for
# more of a sequence before it takes it.
accept() { keys Escape; }

wait_for "Customers:"
keys q
wait_for "customers."
echo "-- Query: the customers through a cursor (FOREACH), with DISPLAY AT"
screen

keys a
wait_for "Number ["
keys 101 Tab "Twice" Tab
wait_for "TWICE"
accept
wait_for "was not added"
echo "-- Add with the number of a customer already there: the SQL error shown with ERROR"
screen

keys a
wait_for "Number ["
keys 106 Tab "Fir Bakery" Tab "Paris" Tab 01420011
wait_for "01 42 00 11"
echo "-- Add: the form in a window, INPUT of a new customer"
screen
accept
wait_for "Customer 106 added."

keys r
wait_for "All customers"
echo "-- Report: the report written to orders.txt and shown"
screen

keys e
for ((i = 0; i < 200; i++)); do
  [ -s "$app/rc" ] && break
  sleep 0.05
done
echo "-- Exit: exit status $(cat "$app/rc" 2>/dev/null || echo '(none: the program did not end)')"
[ "$(cat "$app/rc" 2>/dev/null)" = 0 ]

echo
echo "== the new row, read with the sqlite3 shell"
sqlite3 "$app/demo.db" "select * from customer where id = 106"

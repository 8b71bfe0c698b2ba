#!/usr/bin/env bash
# Installs the Debian packages that building and testing need. As root (or
# with sudo) it always runs apt-get; as another user without sudo it only
# checks that the packages are there, so the tests run without root on a
# prepared machine.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

# What each group is for:
#   compilers and build:     build-essential g++ clang cmake ninja-build
#   tests and benchmarks:    googletest libgtest-dev libgmock-dev libbenchmark-dev
#   form grammar:            flex bison
#   oracles and scripts:     python3 sqlite3 (MATCHES/LIKE and operator oracles),
#                            x11proto-dev (key names against the X keysyms)
#   terminal tests:          tmux, ncurses-bin (tput, captoinfo oracles), libncurses-dev
#                            (the terminal benchmark's ncurses twin)
#   terminal types:          ncurses-base ncurses-term (the terminfo database that
#                            etc/termcap is made from and that the runner converts at
#                            run time for a type the file lacks; infocmp, tic in ncurses-bin)
#   SQL back-end:            libsqlite3-dev
#   front end:               tcl tk (wish), xvfb xauth x11-apps (a display for the tests
#                            and a screenshot), xdotool (real keys and clicks on it),
#                            socat (the relay benchmark's direct pipe)
#   clock-dependent runs:    faketime tzdata
#   daemon guards:           strace (the daemon's kill calls traced in a PID namespace)
packages=(build-essential g++ clang cmake ninja-build
          googletest libgtest-dev libgmock-dev libbenchmark-dev
          flex bison python3 sqlite3 x11proto-dev tmux ncurses-bin ncurses-base ncurses-term libncurses-dev libsqlite3-dev tcl tk xvfb xauth x11-apps xdotool socat faketime tzdata strace)

SUDO=""
if [ "$(id -u)" != 0 ]; then
  if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    SUDO=sudo
  else
    SUDO=none
  fi
fi

missing() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

install() {
  if [ "$SUDO" = none ]; then
    local absent
    absent=$(missing "$@")
    [ -z "$absent" ] && return 0
    echo "install-deps: not root and no sudo; missing packages:" $absent >&2
    exit 1
  fi
  $SUDO apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

if [ "$SUDO" != none ]; then
  $SUDO apt-get update -qq
fi
install "${packages[@]}"

# The sanitizer and fuzzer runtime of the installed clang, whatever its
# version.
clang_major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
install "libclang-rt-${clang_major}-dev"

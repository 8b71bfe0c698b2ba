#!/usr/bin/env bash
# Installs the Debian packages that building and testing need.
set -euo pipefail
SUDO=""
[ "$(id -u)" = 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential g++ cmake ninja-build clang libclang-rt-14-dev \
  googletest libgtest-dev libgmock-dev libbenchmark-dev \
  flex bison python3 sqlite3 libsqlite3-dev lua5.4 faketime tzdata \
  tcl tk xvfb xauth x11-apps socat \
  >/dev/null

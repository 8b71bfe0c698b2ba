#!/usr/bin/env bash
# demo.sh STAGE: shows the staged programs at work.
set -euo pipefail
stage=$(cd "$1" && pwd)
export TOVDIR=$stage
echo "staged install tree: $stage"
ls "$stage"

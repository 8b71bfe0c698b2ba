#!/usr/bin/env bash
# Installs what is needed, builds, stages the install tree under
# build/stage and runs the demo program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
scripts/demo.sh build/stage

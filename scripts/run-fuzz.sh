#!/usr/bin/env bash
# run-fuzz.sh BUILD_DIR SECONDS: runs every fuzz target of the build for a
# short time on a copy of its seed corpus, several at once.
set -euo pipefail
build=$1; secs=$2
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
targets=$(find "$build/tests/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x 2>/dev/null | sort)
[ -n "$targets" ] || { echo "no fuzz targets"; exit 0; }
run_one() {
  t=$1; secs=$2; root=$3; work=$4
  n=$(basename "$t")
  mkdir -p "$work/$n"
  [ -d "$root/tests/fuzz/corpus/$n" ] && cp -r "$root/tests/fuzz/corpus/$n/." "$work/$n/"
  if "$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
       -artifact_prefix="$work/$n-" "$work/$n" >"$work/$n.log" 2>&1; then
    echo "fuzz $n: ok"
  else
    echo "fuzz $n: FAILED"; tail -n 60 "$work/$n.log"; return 1
  fi
}
export -f run_one
printf '%s\n' $targets | xargs -P "$(nproc)" -I{} bash -c 'run_one "$@"' _ {} "$secs" "$root" "$work"

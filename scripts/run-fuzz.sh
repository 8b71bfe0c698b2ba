#!/usr/bin/env bash
# run-fuzz.sh BUILD_DIR SECONDS: runs every fuzz target of the build for a
# short time on a copy of its seed corpus, several at once. Each target's
# log and every input it crashed, leaked or timed out on stay under
# BUILD_DIR/fuzz-artefacts/<target>/; a failure prints their paths.
set -euo pipefail
build=$(cd "$1" && pwd); secs=$2
root=$(cd "$(dirname "$0")/.." && pwd)
out=$build/fuzz-artefacts
rm -rf "$out"
mkdir -p "$out"
targets=$(find "$build/tests/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x 2>/dev/null | sort)
[ -n "$targets" ] || { echo "no fuzz targets"; exit 0; }
run_one() {
  t=$1; secs=$2; root=$3; out=$4
  n=$(basename "$t")
  dir=$out/$n
  mkdir -p "$dir/corpus"
  [ -d "$root/tests/fuzz/corpus/$n" ] && cp -r "$root/tests/fuzz/corpus/$n/." "$dir/corpus/"
  if "$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
       -artifact_prefix="$dir/" "$dir/corpus" >"$dir/log" 2>&1; then
    echo "fuzz $n: ok"
  else
    echo "fuzz $n: FAILED"; tail -n 60 "$dir/log"
    echo "fuzz $n: full log $dir/log"
    for a in "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-* "$dir"/slow-unit-*; do
      [ -e "$a" ] && echo "fuzz $n: input kept in $a"
    done
    return 1
  fi
}
export -f run_one
printf '%s\n' $targets | xargs -P "$(nproc)" -I{} bash -c 'run_one "$@"' _ {} "$secs" "$root" "$out"

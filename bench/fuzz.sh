#!/usr/bin/env bash
# Runs every fuzz target for a while under AddressSanitizer and UndefinedBehaviorSanitizer
# (the "sanitize" build in build-asan/, configured and built here when needed), starting from the
# kept corpus in fuzz/corpus/, and prints executions and findings per target. A finding is saved
# under build-asan/fuzz-findings/<target>/: fix the fault, then keep that file in the corpus.
# Usage: bench/fuzz.sh [--runs N] [seconds per target] [target...]   (default 120 s, every target;
# with --runs a target also stops after N executions)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=-1
if [ "${1:-}" = --runs ]; then
  RUNS=$2
  shift 2
fi
SECONDS_EACH=${1:-120}
shift || true
BUILD=build-asan
[ -f "$BUILD/build.ninja" ] || cmake --preset sanitize >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(sed -n 's/^velmora_fuzz_target(\([A-Za-z0-9]*\) .*/\1/p' fuzz/CMakeLists.txt)
fi
cmake --build "$BUILD" --target "${targets[@]/#/fuzz_}" >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen
printf '%-18s %12s %9s %10s %9s\n' target executions seconds "per second" findings
total_findings=0
for t in "${targets[@]}"; do
  corpus="$WORK/$t" findings="$BUILD/fuzz-findings/$t"
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  cp fuzz/corpus/"$t"/* "$corpus"/
  start=$(date +%s.%N)
  "$BUILD/fuzz/fuzz_$t" "$corpus" -max_total_time="$SECONDS_EACH" -runs="$RUNS" -max_len=16384 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" >"$WORK/$t.log" 2>&1 || true
  took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$WORK/$t.log" | tail -1)
  found=$(find "$findings" -type f | wc -l)
  total_findings=$((total_findings + found))
  printf '%-18s %12s %9.0f %10.0f %9s\n' "$t" "${runs:-?}" "$took" "$(awk -v r="${runs:-0}" -v t="$took" 'BEGIN { print r / t }')" "$found"
  [ "$found" -eq 0 ] || grep -m3 -E 'ERROR|broken bound|runtime error' "$WORK/$t.log" | sed 's/^/    /'
done
echo "at most $SECONDS_EACH s per target on a shared machine; $total_findings finding(s) kept in $BUILD/fuzz-findings/"

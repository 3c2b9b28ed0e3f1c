#!/usr/bin/env bash
# Runs every fuzz target for a while under AddressSanitizer and UndefinedBehaviorSanitizer
# (the "sanitize" build in build-asan/, configured and built here when needed), starting from the
# kept corpus in fuzz/corpus/, and prints executions and findings per target. A finding is saved
# under build-asan/fuzz-findings/<target>/: fix the fault, then keep that file in the corpus.
# Usage: bench/fuzz.sh [seconds per target] [target...]   (default 120 s, every target)
set -euo pipefail
cd "$(dirname "$0")/.."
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
printf '%-18s %12s %10s %9s\n' target executions "per second" findings
total_findings=0
for t in "${targets[@]}"; do
  corpus="$WORK/$t" findings="$BUILD/fuzz-findings/$t"
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  cp fuzz/corpus/"$t"/* "$corpus"/
  "$BUILD/fuzz/fuzz_$t" "$corpus" -max_total_time="$SECONDS_EACH" -max_len=16384 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" >"$WORK/$t.log" 2>&1 || true
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$WORK/$t.log" | tail -1)
  found=$(find "$findings" -type f | wc -l)
  total_findings=$((total_findings + found))
  printf '%-18s %12s %10s %9s\n' "$t" "${runs:-?}" "$(( ${runs:-0} / SECONDS_EACH ))" "$found"
  [ "$found" -eq 0 ] || grep -m3 -E 'ERROR|broken bound|runtime error' "$WORK/$t.log" | sed 's/^/    /'
done
echo "$SECONDS_EACH s per target on a shared machine; $total_findings finding(s) kept in $BUILD/fuzz-findings/"

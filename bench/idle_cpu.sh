#!/usr/bin/env bash
# Idle cost of Velmora: CPU over a window (default 60 s) with the panel closed and the pointer
# away from the notch, beside a bare Qt program over the same time. Prints figures; never fails
# on a time. Usage: bench/idle_cpu.sh [seconds]
source "$(dirname "$0")/common.sh"
SECONDS_TO_MEASURE=${1:-60}
start_x
xdotool mousemove 100 500

measure() { # name command...
  local name=$1; shift
  "$@" 2>/dev/null &
  report_cpu "$name" 3 $! # 3 s to settle after launch
}

echo "Idle CPU, panel closed, pointer away (goal for velmora: at most 0.20 %)"
measure velmora "$BUILD/bin/velmora"
measure "bare Qt" "$BUILD/bench/velmora_bench_bare_qt"

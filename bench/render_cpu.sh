#!/usr/bin/env bash
# What drawing costs: the CPU of Velmora and of the X server over a window (default 60 s) while a
# real mpv plays, with the panel closed and the pill's sound bars dancing, then with the panel held
# open and a title long enough to scroll, beside a naive Qt program that repaints four bars at
# 60 Hz, all in one run so every figure is a ratio on the same machine. Prints figures; never
# fails on a time. bench/render_profile.sh shows where a frame's instructions go.
# Usage: bench/render_cpu.sh [seconds]
source "$(dirname "$0")/common.sh"
SECONDS_TO_MEASURE=${1:-60}
[ -x "$BUILD/bench/velmora_bench_naive_bars" ] || cmake --build "$BUILD" --target velmora_bench_naive_bars >/dev/null
start_x
xdotool mousemove 100 500

start_player

# Starts a program, lets it settle 8 s (launch, the stream's first track, the open or close
# animation; with PUSH=1 a push into the notch at 4 s, then the pointer resting on the open
# panel), then prints its CPU and the X server's over the same window as shares of one core.
measure() { # name, command and arguments (environment assignments first)
  local name=$1; shift
  env "$@" 2>/dev/null &
  local pid=$!
  PIDS+=("$pid")
  if [ "${PUSH:-0}" = 1 ]; then
    sleep 4; xdotool mousemove 756 0; sleep 1; xdotool mousemove 756 60; sleep 3
  else
    sleep 8
  fi
  local app0 x0 app1 x1
  app0=$(cpu_seconds "$pid"); x0=$(cpu_seconds "$XVFB_PID")
  sleep "$SECONDS_TO_MEASURE"
  app1=$(cpu_seconds "$pid"); x1=$(cpu_seconds "$XVFB_PID")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  xdotool mousemove 100 500
  awk -v n="$name" -v a0="$app0" -v a1="$app1" -v x0="$x0" -v x1="$x1" -v s="$SECONDS_TO_MEASURE" \
    'BEGIN { p = 100 * (a1 - a0) / s; x = 100 * (x1 - x0) / s;
             printf "%-38s %7.2f %% %9.2f %% %9.2f %%\n", n, p, x, p + x }'
}

echo "CPU while mpv plays, shares of one core over $SECONDS_TO_MEASURE s each"
echo "(goals: pill 0.8 % for Velmora and 0.3 % for the X server, open panel 1.5 % for Velmora)"
printf "%-38s %9s %11s %11s\n" "" "program" "X server" "together"
measure "naive Qt window, four bars at 60 Hz" "$BUILD/bench/velmora_bench_naive_bars"
measure "Velmora, pill shown, bars at 60 Hz" "$BUILD/bin/velmora"
measure "Velmora, panel open, title scrolling" VELMORA_SHOW=1 "$BUILD/bin/velmora"
PUSH=1 measure "Velmora, pushed open, pointer on it" "$BUILD/bin/velmora"

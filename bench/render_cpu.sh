#!/usr/bin/env bash
# What drawing costs: the CPU of Velmora and of the X server over a window (default 60 s) while a
# real mpv plays, with the panel closed and the pill's sound bars dancing, then with the panel held
# open and a title long enough to scroll, beside two references: a naive Qt program that repaints
# four bars at 60 Hz, and the floor, a plain-Xlib program that steps four bars 27 times a second
# in a 20 x 12 area. All in one run, so every figure is a ratio on the same machine; the ratios to
# the floor come last. CPU from the scheduler's nanosecond counters of every thread. Prints
# figures; never fails on a time. bench/render_profile.sh shows where a frame's instructions go.
# Usage: bench/render_cpu.sh [seconds]
source "$(dirname "$0")/common.sh"
SECONDS_TO_MEASURE=${1:-60}
for target in velmora_bench_naive_bars velmora_bench_xlib_bars; do
  [ -x "$BUILD/bench/$target" ] || cmake --build "$BUILD" --target "$target" >/dev/null
done
start_x
xdotool mousemove 100 500

start_player

# Starts a program, lets it settle 8 s (launch, the stream's first track, the open or close
# animation; with PUSH=1 a push into the notch at 4 s, then the pointer resting on the open
# panel), then prints its CPU and the X server's over the same window as shares of one core and
# keeps them under KEY for the ratios.
declare -A PROGRAM XSERVER
measure() { # key, name, command and arguments (environment assignments first)
  local key=$1 name=$2; shift 2
  env "$@" 2>/dev/null &
  local pid=$!
  PIDS+=("$pid")
  if [ "${PUSH:-0}" = 1 ]; then
    sleep 4; xdotool mousemove 756 0; sleep 1; xdotool mousemove 756 60; sleep 3
  else
    sleep 8
  fi
  local app0 x0 app1 x1
  app0=$(cpu_seconds_exact "$pid"); x0=$(cpu_seconds_exact "$XVFB_PID")
  sleep "$SECONDS_TO_MEASURE"
  app1=$(cpu_seconds_exact "$pid"); x1=$(cpu_seconds_exact "$XVFB_PID")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  xdotool mousemove 100 500
  PROGRAM[$key]=$(awk -v a0="$app0" -v a1="$app1" -v s="$SECONDS_TO_MEASURE" 'BEGIN { printf "%.4f", 100 * (a1 - a0) / s }')
  XSERVER[$key]=$(awk -v x0="$x0" -v x1="$x1" -v s="$SECONDS_TO_MEASURE" 'BEGIN { printf "%.4f", 100 * (x1 - x0) / s }')
  awk -v n="$name" -v p="${PROGRAM[$key]}" -v x="${XSERVER[$key]}" \
    'BEGIN { printf "%-38s %7.2f %% %9.2f %% %9.2f %%\n", n, p, x, p + x }'
}

# One row of ratios to the floor: the program's share and the X server's, each over the floor's.
ratio() { # key, name
  awk -v n="$2" -v p="${PROGRAM[$1]}" -v x="${XSERVER[$1]}" -v fp="${PROGRAM[floor]}" -v fx="${XSERVER[floor]}" \
    'BEGIN { printf "%-38s %7.1f x %9.1f x\n", n, (fp > 0 ? p / fp : 0), (fx > 0 ? x / fx : 0) }'
}

echo "CPU while mpv plays, shares of one core over $SECONDS_TO_MEASURE s each (load $(cut -d' ' -f1-3 /proc/loadavg) at the start)"
printf "%-38s %9s %11s %11s\n" "" "program" "X server" "together"
measure floor "plain Xlib floor, 27 steps a second" "$BUILD/bench/velmora_bench_xlib_bars"
measure naive "naive Qt window, four bars at 60 Hz" "$BUILD/bench/velmora_bench_naive_bars"
measure pill "Velmora, pill shown, bars at 60 Hz" "$BUILD/bin/velmora"
measure open "Velmora, panel open, title scrolling" VELMORA_SHOW=1 "$BUILD/bin/velmora"
PUSH=1 measure pushed "Velmora, pushed open, pointer on it" "$BUILD/bin/velmora"
echo
echo "Times the floor's own share (goals: pill 1.3 x for Velmora and 1 x for the X server, open panel 2 x)"
printf "%-38s %9s %11s\n" "" "program" "X server"
ratio naive "naive Qt window"
ratio pill "Velmora, pill"
ratio open "Velmora, panel open (pinned)"
ratio pushed "Velmora, pushed open"

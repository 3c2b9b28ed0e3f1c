#!/usr/bin/env bash
# What drawing costs: Velmora's CPU over a window (default 60 s) while a real mpv plays, first
# with the panel closed and the pill's sound bars dancing, then with the panel held open and a
# title long enough to scroll. Prints figures; never fails on a time.
# Usage: bench/render_cpu.sh [seconds]
source "$(dirname "$0")/common.sh"
SECONDS_TO_MEASURE=${1:-60}
start_x
xdotool mousemove 100 500

# A private bus for mpv and the app's Now Playing stream.
read -r BUS_ADDRESS BUS_PID < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -sd' ')
PIDS+=("$BUS_PID")
export DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS

# A tagged tone with a title that never fits the panel, and a cover beside it.
sox -n -r 44100 -c 2 --comment "TITLE=A Very Long Title That Keeps Scrolling Across The Open Panel" \
  --add-comment "ARTIST=The Benchmarks" --add-comment "ALBUM=Figures" "$WORK/tone.flac" synth 300 sine 440 vol 0.2
/usr/bin/convert -size 300x300 gradient:orange-purple "$WORK/cover.jpg"
mpv --no-video --ao=null --loop-playlist=inf --really-quiet "$WORK/tone.flac" >/dev/null 2>&1 &
PIDS+=($!)
sleep 2

measure() { # name, then environment assignments for the app
  local name=$1; shift
  env "$@" "$BUILD/bin/velmora" 2>/dev/null &
  report_cpu "$name" 8 $! # launch, the stream's first track, the open or close animation
}

echo "Velmora's CPU while mpv plays (goals: pill at most 1 %, open panel at most 3 %)"
measure "pill shown, bars at 60 Hz"
measure "panel open, title scrolling" VELMORA_SHOW=1

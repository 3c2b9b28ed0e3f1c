#!/usr/bin/env bash
# Delay from a change made in a real mpv (playerctl) to Velmora's picture showing it, median and
# worst of several changes: with the panel held open (its play/pause glyph) and closed (the pill's
# bars coming to rest and starting again), once with push and once with push turned off
# (VELMORA_NO_PUSH=1, the poll alone), all in one run. Beside them, how long mpv itself took to
# signal each change on the bus (dbus-monitor's timestamps), which no reader can beat.
# Prints figures; never fails on a time. Usage: bench/push_latency.sh [changes]
source "$(dirname "$0")/common.sh"
CHANGES=${1:-12}
[ -x "$BUILD/bench/velmora_bench_push_latency" ] || cmake --build "$BUILD" --target velmora_bench_push_latency >/dev/null
start_x
xdotool mousemove 100 500
start_player

# Starts Velmora with the given switches, lets it settle, measures, and stops it.
measure() { # mode, then environment assignments
  local mode=$1; shift
  env "$@" "$BUILD/bin/velmora" 2>/dev/null &
  local pid=$!
  PIDS+=("$pid")
  playerctl -p mpv play 2>/dev/null || true
  sleep 6 # launch, the first track, the open animation
  dbus-monitor --profile "type='method_call',path='/org/mpris/MediaPlayer2',interface='org.mpris.MediaPlayer2.Player'" \
    "type='signal',path='/org/mpris/MediaPlayer2',member='PropertiesChanged'" >"$WORK/monitor" 2>/dev/null &
  local monitor=$!
  PIDS+=("$monitor")
  sleep 0.5
  "$BUILD/bench/velmora_bench_push_latency" "$mode" "$CHANGES"
  kill "$pid" "$monitor"
  wait "$pid" "$monitor" 2>/dev/null || true
  # Each playerctl call, then mpv's next PropertiesChanged.
  awk '$1 == "mc" && ($NF == "PlayPause" || $NF == "Play" || $NF == "Pause") { call = $2 }
       $1 == "sig" && call { print 1000 * ($2 - call); call = 0 }' "$WORK/monitor" | sort -n |
    awk '{ d[n++] = $1 }
         END { if (n) printf "  (mpv signalling each change on the bus)     %3d changes   median %6.0f ms   worst %6.0f ms\n", n, d[int(n / 2)], d[n - 1] }'
}

echo "From starting playerctl to the first captured frame that shows the change ($CHANGES changes a row;"
echo "the poll alone comes 1 s after the last one while open, 2.5 s while closed; the bars take"
echo "a quarter to a third of a second to sink to rest whatever told them)"
for push in on off; do
  echo "push $push:"
  switches=()
  [ "$push" = off ] && switches+=(VELMORA_NO_PUSH=1)
  measure open VELMORA_SHOW=1 "${switches[@]}"
  measure closed "${switches[@]}"
done

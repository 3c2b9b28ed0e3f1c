#!/usr/bin/env bash
# Memory under large covers: a real mpv on a private bus plays one-second tracks, each with its
# own 3000 x 3000 cover beside it, so the open panel shows a new large cover every second. Prints
# Velmora's resident memory every ten seconds and at the end (goal: under 80 MB after a minute),
# and its peak. Never fails on a figure; exits 1 if the app dies.
# Usage: bench/big_covers.sh [seconds]   (default 60)
source "$(dirname "$0")/common.sh"
SECONDS_TO_RUN=${1:-60}
TRACKS=$SECONDS_TO_RUN # one second each: a new cover every second
start_x
xdotool mousemove 100 500

read -r BUS_ADDRESS BUS_PID < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -sd' ')
PIDS+=("$BUS_PID")
export DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS

echo "making $TRACKS tracks with 3000 x 3000 covers..."
/usr/bin/convert -size 3000x3000 gradient:orange-purple "$WORK/base.png"
for n in $(seq 1 "$TRACKS"); do
  dir="$WORK/tracks/$n"
  mkdir -p "$dir"
  sox -n -r 8000 -c 1 --comment "TITLE=Cover $n" --add-comment "ARTIST=Large Covers" \
    "$dir/tone.flac" synth 1 sine 440 vol 0.1
  # Each cover differs in its pixels, so no two share a hash or a cache entry.
  /usr/bin/convert "$WORK/base.png" -fill white -pointsize 600 -annotate +400+1800 "$n" -quality 80 "$dir/cover.jpg"
  echo "$dir/tone.flac"
done > "$WORK/list.m3u"

mpv --no-video --ao=null --loop-playlist=inf --really-quiet --playlist="$WORK/list.m3u" >/dev/null 2>&1 &
PIDS+=($!)
sleep 2

VELMORA_SHOW=1 "$BUILD/bin/velmora" 2>"$WORK/app.log" &
APP=$!
PIDS+=("$APP")

status_mb() { awk -v key="$2:" '$1 == key { printf "%.1f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null; }

echo "Velmora's resident memory while the cover changes every second (machine may be loaded)"
for ((t = 10; t <= SECONDS_TO_RUN; t += 10)); do
  sleep 10
  if ! kill -0 "$APP" 2>/dev/null; then
    echo "after $t s: Velmora is no longer running"
    tail -20 "$WORK/app.log"
    exit 1
  fi
  echo "after $t s: $(status_mb "$APP" VmRSS) MB"
done
echo "resident after $SECONDS_TO_RUN s: $(status_mb "$APP" VmRSS) MB (goal: under 80 MB); peak $(status_mb "$APP" VmHWM) MB"

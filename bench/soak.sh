#!/usr/bin/env bash
# Memory over a long run: two real mpv players on a private bus switch tracks every few seconds,
# each track with a cover of its own, while the pointer opens and closes the panel every few
# seconds. Prints Velmora's resident memory each minute and its growth per hour after the first
# ten minutes (goal: under 2 MB per hour, no crash). Never fails on a figure; exits 1 if the app dies.
# Usage: bench/soak.sh [minutes]   (default 60)
source "$(dirname "$0")/common.sh"
MINUTES=${1:-60}
WARMUP=$(( MINUTES > 10 ? 10 : 0 )) # minutes left out of the growth figure
start_x
xdotool mousemove 100 500

read -r BUS_ADDRESS BUS_PID < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -sd' ')
PIDS+=("$BUS_PID")
export DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS

# One folder per track, so each track's cover.jpg is its own artwork.
make_tracks() { # player, seconds per track, colours...
  local player=$1 seconds=$2; shift 2
  local n=0
  for colour in "$@"; do
    n=$((n + 1))
    local dir="$WORK/$player/$n"
    mkdir -p "$dir"
    sox -n -r 22050 -c 1 --comment "TITLE=$player track $n with a title long enough to scroll" \
      --add-comment "ARTIST=Soak $player" --add-comment "ALBUM=Hour" "$dir/tone.flac" synth "$seconds" sine 440 vol 0.1
    /usr/bin/convert -size 200x200 "gradient:$colour-black" "$dir/cover.jpg"
    echo "$dir/tone.flac"
  done > "$WORK/$player.m3u"
}
make_tracks one 4 red orange yellow
make_tracks two 6 blue green purple
for player in one two; do
  mpv --no-video --ao=null --loop-playlist=inf --really-quiet --playlist="$WORK/$player.m3u" >/dev/null 2>&1 &
  PIDS+=($!)
done
sleep 2

"$BUILD/bin/velmora" 2>"$WORK/app.log" &
APP=$!
PIDS+=("$APP")

# The pointer: into the strip behind the notch (opens the panel), held, then away (closes it).
(
  while kill -0 "$APP" 2>/dev/null; do
    xdotool mousemove 756 0; sleep 2
    xdotool mousemove 100 500; sleep 2
  done
) &
PIDS+=($!)

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null; }

echo "Velmora's resident memory, one line a minute, over $MINUTES min (machine may be loaded)"
: > "$WORK/samples"
for minute in $(seq 1 "$MINUTES"); do
  sleep 60
  if ! kill -0 "$APP" 2>/dev/null; then
    echo "minute $minute: Velmora is no longer running"
    tail -20 "$WORK/app.log"
    exit 1
  fi
  rss=$(rss_kb "$APP")
  echo "$minute $rss" >> "$WORK/samples"
  awk -v m="$minute" -v r="$rss" 'BEGIN { printf "minute %3d  %8.1f MB\n", m, r / 1024 }'
done

# Least-squares slope of the samples after the warm-up, in MB per hour.
awk -v warm="$WARMUP" '
  $1 > warm { n++; sx += $1; sy += $2; sxx += $1 * $1; sxy += $1 * $2 }
  END {
    if (n < 2) { print "too few samples for a growth figure"; exit }
    slope = (n * sxy - sx * sy) / (n * sxx - sx * sx) # kB per minute
    printf "growth after minute %d: %.2f MB per hour (%d samples, no crash)\n", warm, slope * 60 / 1024, n
  }' "$WORK/samples"

# Shared by the benchmark scripts: a private Xvfb (1512 x 982) stopped by its pid on exit, and an
# isolated settings and runtime folder.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${VELMORA_BUILD_DIR:-$PWD/build}
WORK=$(mktemp -d)
mkdir -m 700 "$WORK/runtime"
export XDG_RUNTIME_DIR="$WORK/runtime" XDG_CONFIG_HOME="$WORK/config" QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS

PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

# Starts Xvfb on a free display, exports DISPLAY and keeps the server's pid in XVFB_PID.
start_x() {
  Xvfb -noreset -nolisten tcp -displayfd 3 -screen 0 1512x982x24 3>"$WORK/display" 2>/dev/null &
  XVFB_PID=$!
  PIDS+=($XVFB_PID)
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -1 "$WORK/display")"
}

# A private bus (exported) and a real mpv playing a tagged tone whose title never fits the open
# panel, with a cover beside it.
start_player() {
  read -r BUS_ADDRESS BUS_PID < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -sd' ')
  PIDS+=("$BUS_PID")
  export DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS
  sox -n -r 44100 -c 2 --comment "TITLE=A Very Long Title That Keeps Scrolling Across The Open Panel" \
    --add-comment "ARTIST=The Benchmarks" --add-comment "ALBUM=Figures" "$WORK/tone.flac" synth 300 sine 440 vol 0.2
  /usr/bin/convert -size 300x300 gradient:orange-purple "$WORK/cover.jpg"
  mpv --no-video --ao=null --loop-playlist=inf --really-quiet "$WORK/tone.flac" >/dev/null 2>&1 &
  PIDS+=($!)
  sleep 2
}

# CPU seconds (user + system) used so far by a process.
cpu_seconds() {
  awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$1/stat"
}

# CPU seconds used so far by a process's living threads, from the scheduler's nanosecond counters
# (the tick counts above are too coarse for shares well under 1 %).
cpu_seconds_exact() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%.6f\n", ns / 1e9 }'
}

# Measures an already started process: waits `settle` seconds, then prints the CPU it uses over
# SECONDS_TO_MEASURE as a share of one core, and stops it.
# Usage: report_cpu NAME SETTLE_SECONDS PID
report_cpu() {
  local name=$1 settle=$2 pid=$3
  PIDS+=("$pid")
  sleep "$settle"
  local before after
  before=$(cpu_seconds "$pid")
  sleep "$SECONDS_TO_MEASURE"
  after=$(cpu_seconds "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true # gone before the next start, which would otherwise hand over to it
  awk -v n="$name" -v b="$before" -v a="$after" -v s="$SECONDS_TO_MEASURE" \
    'BEGIN { printf "%-34s %6.2f s CPU in %d s = %5.2f %% of one core\n", n, a - b, s, 100 * (a - b) / s }'
}

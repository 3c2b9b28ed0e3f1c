#!/usr/bin/env bash
# Prints Quillfeed's cost with one mpv player on a private bus: instructions per steady-state
# pass (callgrind, one profile dump per pass), the stream's CPU over 60 s, and one
# `playerctl metadata` call for scale. Prints figures only; never fails on a time.
# Usage: bash bench/quillfeed.sh [seconds-for-cpu, default 60]
set -uo pipefail
cd "$(dirname "$0")/.."
lib="$PWD/build/lib/velmora/Quillfeed.so"
[ -f "$lib" ] || cmake --build build --target quillfeed >/dev/null
cpu_seconds="${1:-60}"
work="$(mktemp -d)"
prog='use DynaLoader; my $l = DynaLoader::dl_load_file($ARGV[0], 0) or die DynaLoader::dl_error();
my $s = DynaLoader::dl_find_symbol($l, $ARGV[1]) or die "missing $ARGV[1]";
DynaLoader::dl_install_xsub("main::f", $s); main::f();'

bus_pid=""; mpv_pid=""; stream_pid=""
cleanup() {
  for p in $stream_pid $mpv_pid $bus_pid; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

read -r address bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | tr '\n' ' ')
export DBUS_SESSION_BUS_ADDRESS="$address"
sox -n -r 44100 -c 2 --comment "TITLE=Bench Tone" --add-comment "ARTIST=Bench" --add-comment "ALBUM=Bench" \
  "$work/one.flac" synth 600 sine 440 vol 0.2
/usr/bin/convert -size 600x600 plasma:fractal "$work/cover.jpg" 2>/dev/null || /usr/bin/convert -size 600x600 xc:navy "$work/cover.jpg"
mpv --no-video --ao=null --loop-playlist=inf --really-quiet "$work/one.flac" >/dev/null 2>&1 &
mpv_pid=$!
for _ in $(seq 50); do [ "$(playerctl -p mpv status 2>/dev/null)" = Playing ] && break; sleep 0.2; done

echo "Quillfeed benchmark (one mpv player, cover $(stat -c %s "$work/cover.jpg") bytes)"

# 1. Instructions per pass. The stream ends by itself when its parent (this subshell) leaves.
passes=12
( valgrind --tool=callgrind --collect-atstart=no --toggle-collect='quillfeed::Streamer::pass*' \
    --dump-after='quillfeed::Streamer::pass[abi:cxx11]()' --callgrind-out-file="$work/cg.%p" \
    /usr/bin/perl -e "$prog" "$lib" np_stream > "$work/lines" 2>/dev/null &
  sleep $((passes + 6)) )
sleep 3
# One dump per pass ("part: N"); the first pass also reads and encodes the artwork.
for f in "$work"/cg.*; do awk '/^part:/ {p=$2} /^summary:/ {if ($2 > 0) print p, $2; exit}' "$f"; done | sort -n > "$work/parts"
lines=$(wc -l < "$work/lines")
first=$(awk 'NR==1 {print $2}' "$work/parts")
steady_count=$(awk 'NR>1' "$work/parts" | wc -l)
if [ "$steady_count" -gt 0 ]; then
  median=$(awk 'NR>1 {print $2}' "$work/parts" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  largest=$(awk 'NR>1 {print $2}' "$work/parts" | sort -n | tail -1)
  echo "instructions per steady-state pass: median $median, largest $largest over $steady_count passes (goal <= 300000)"
  echo "instructions in the first pass (reads and encodes the artwork): $first; lines written: $lines"
else
  echo "instructions per pass: not measured (no callgrind dumps)"
fi

# 2. One playerctl metadata call for scale.
valgrind --tool=callgrind --callgrind-out-file="$work/pc.cg" playerctl -p mpv metadata >/dev/null 2>&1
pc=$(awk '/^summary:|^totals:/ {print $2; exit}' "$work/pc.cg")
echo "one 'playerctl metadata' call, for scale: $pc instructions (whole process)"

# 3. CPU of the running stream.
/usr/bin/perl -e "$prog" "$lib" np_stream > /dev/null 2>&1 &
stream_pid=$!
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
t0=$(ticks "$stream_pid"); s0=$(date +%s.%N)
sleep "$cpu_seconds"
t1=$(ticks "$stream_pid"); s1=$(date +%s.%N)
hz=$(getconf CLK_TCK)
awk -v a="$t0" -v b="$t1" -v s="$s0" -v e="$s1" -v hz="$hz" \
  'BEGIN { printf "stream CPU over %.0f s: %.3f %% of one core (%d ticks; goal < 0.1 %%)\n", e - s, (b - a) / hz / (e - s) * 100, b - a }'
time_pc=$( { /usr/bin/time -f '%e %U %S' playerctl -p mpv metadata >/dev/null; } 2>&1 | tail -1)
echo "one 'playerctl metadata' call, for scale: ${time_pc} (elapsed, user, system seconds)"

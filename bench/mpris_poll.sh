#!/usr/bin/env bash
# The app's CPU per poll with five MPRIS players beside today's poll (the system's Now Playing
# line only) and a poll with one player, on a private bus. Prints figures; never fails on a time.
# Polls come 1 s apart, as while the panel is open. Usage: bash bench/mpris_poll.sh [polls, default 20]
set -uo pipefail
cd "$(dirname "$0")/.."
bin="$PWD/build/bench/velmora_bench_mpris_poll"
[ -x "$bin" ] || cmake --build build --target velmora_bench_mpris_poll >/dev/null
work="$(mktemp -d)"
bus_pid=""
cleanup() {
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
read -r address bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | tr '\n' ' ')
export DBUS_SESSION_BUS_ADDRESS="$address" XDG_CONFIG_HOME="$work" QT_QPA_PLATFORM=offscreen
"$bin" "${1:-20}"

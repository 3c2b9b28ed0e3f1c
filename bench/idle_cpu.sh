#!/usr/bin/env bash
# Idle cost of Velmora: CPU over a window (default 60 s) with the panel closed, the pointer away
# from the notch and no player at all, for Velmora, Quillfeed's perl and the private bus daemon
# together, from the scheduler's nanosecond counters of every thread (/proc/PID/task/*/schedstat),
# with every thread's share and run count by name; then a bare Qt program over the same time
# (IDLE_BARE_QT=0 leaves it out). Prints figures; never fails on a time.
# Usage: bench/idle_cpu.sh [seconds]
source "$(dirname "$0")/common.sh"
SECONDS_TO_MEASURE=${1:-60}
start_x
xdotool mousemove 100 500
read -r BUS_ADDRESS BUS_PID < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -sd' ')
PIDS+=("$BUS_PID")
export DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS

# One line per living thread of the given processes: "PID/TID NAME NS_ON_CPU TIMES_RUN".
threads() {
  local pid task
  for pid in "$@"; do
    for task in /proc/"$pid"/task/*; do
      [ -r "$task/schedstat" ] || continue
      printf '%s/%s %s %s\n' "$pid" "${task##*/}" "$(tr ' ' '_' <"$task/comm")" "$(cut -d' ' -f1,3 "$task/schedstat")"
    done 2>/dev/null
  done
}

# The pids of a process's children (Quillfeed's perl is Velmora's).
children() { cat /proc/"$1"/task/*/children 2>/dev/null | tr ' ' '\n' | grep . || true; }

# Prints each thread's CPU and runs over the window (threads that ended meanwhile are left out),
# then each process's sum, then the total as a share of one core.
# Usage: report_threads SECONDS LABEL=PID...
report_threads() {
  local seconds=$1; shift
  local labels=() pids=() pair
  for pair in "$@"; do labels+=("${pair%%=*}"); pids+=("${pair#*=}"); done
  local before after
  before=$(threads "${pids[@]}")
  sleep "$seconds"
  after=$(threads "${pids[@]}")
  awk -v s="$seconds" -v labels="${labels[*]}" -v pids="${pids[*]}" '
    BEGIN { n = split(labels, L, " "); split(pids, P, " "); for (i = 1; i <= n; ++i) label[P[i]] = L[i] }
    NR == FNR { ns[$1] = $3; runs[$1] = $4; next }
    ($1 in ns) {
      split($1, id, "/"); d = ($3 - ns[$1]) / 1e6; r = $4 - runs[$1]
      printf "  %-10s %-16s %8.2f ms %6d runs (%5.2f a second)\n", label[id[1]], $2, d, r, r / s
      sum[id[1]] += d; total += d
    }
    END {
      for (i = 1; i <= n; ++i)
        printf "%-12s %8.2f ms = %6.3f %% of one core\n", L[i], sum[P[i]], 100 * sum[P[i]] / 1000 / s
      printf "%-12s %8.2f ms = %6.3f %% of one core (goal: at most 0.050 %%)\n", "together", total, 100 * total / 1000 / s
    }' <(echo "$before") <(echo "$after")
}

echo "Idle CPU over $SECONDS_TO_MEASURE s, panel closed, pointer away, no player; load $(cut -d' ' -f1-3 /proc/loadavg)"
"$BUILD/bin/velmora" 2>/dev/null &
VELMORA_PID=$!
PIDS+=("$VELMORA_PID")
sleep 5 # settle: the first poll, Quillfeed's start, the first statistics sample
PERL_PID=$(children "$VELMORA_PID" | head -1)
if [ -n "$PERL_PID" ]; then
  report_threads "$SECONDS_TO_MEASURE" velmora="$VELMORA_PID" perl="$PERL_PID" bus="$BUS_PID"
else
  echo "(Quillfeed's perl is not running)"
  report_threads "$SECONDS_TO_MEASURE" velmora="$VELMORA_PID" bus="$BUS_PID"
fi
kill "$VELMORA_PID"
wait "$VELMORA_PID" 2>/dev/null || true
echo "load at the end $(cut -d' ' -f1-3 /proc/loadavg)"
[ "${IDLE_BARE_QT:-1}" = 0 ] && exit 0

"$BUILD/bench/velmora_bench_bare_qt" 2>/dev/null &
BARE_PID=$!
PIDS+=("$BARE_PID")
sleep 3
report_threads "$SECONDS_TO_MEASURE" "bare_Qt=$BARE_PID" | tail -1 | sed 's/together    /bare Qt     /; s/ (goal.*//'

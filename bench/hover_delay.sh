#!/usr/bin/env bash
# Delay from the pointer entering the strip behind the notch to the panel opening, on a private
# Xvfb. Prints figures; never fails on a time. Usage: bench/hover_delay.sh [trials]
source "$(dirname "$0")/common.sh"
start_x
"$BUILD/bench/velmora_bench_hover_delay" "${1:-20}" 2>/dev/null

#!/usr/bin/env bash
# Where a frame's time goes: runs Velmora under callgrind while a real mpv plays, counts the
# instructions of its main thread over a window (default 20 s, after a 40 s start under
# valgrind) and prints them per drawn frame, by layer. Instruction counts do not depend on the
# machine's load, unlike CPU shares. Prints figures; never fails.
# Usage: bench/render_profile.sh [pill|open] [seconds]
source "$(dirname "$0")/common.sh"
MODE=${1:-pill}
SECONDS_TO_MEASURE=${2:-20}
start_x
xdotool mousemove 100 500

start_player

SHOW=0; [ "$MODE" = open ] && SHOW=1
VELMORA_SHOW=$SHOW valgrind --tool=callgrind --callgrind-out-file="$WORK/callgrind.%p" "$BUILD/bin/velmora" >/dev/null 2>&1 &
APP=$!
PIDS+=("$APP")
sleep 40 # valgrind starts the app slowly; then the pill or the open panel settles
callgrind_control --zero "$APP" >/dev/null 2>&1
sleep "$SECONDS_TO_MEASURE"
callgrind_control --dump=frames "$APP" >/dev/null 2>&1
for _ in $(seq 60); do compgen -G "$WORK/callgrind.*.1" >/dev/null && break; sleep 1; done
sleep 2 # the dump is written
kill "$APP"; wait "$APP" 2>/dev/null || true
callgrind_annotate --inclusive=yes --tree=caller "$WORK"/callgrind.*.1 2>/dev/null >"$WORK/tree.txt"

# Inclusive instructions of a function, and how often it was called (the callers' counts).
cost() { awk -v f="$1" '
  /^$/ { calls = 0; next }
  /^ *[0-9,]+ .* < / { if (match($0, /\([0-9]+x\)/)) calls += substr($0, RSTART + 1, RLENGTH - 3); next }
  /^ *[0-9,]+ .* \* / && index($0, f) { gsub(",", "", $1); print $1, calls; exit }' "$WORK/tree.txt"; }
read -r TOTAL _ < <(awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1, 0 }' "$WORK/tree.txt") || true
read -r MAIN _ < <(cost ':QEventDispatcherGlib::processEvents(') || true
read -r REPAINT REPAINTS < <(cost ':QWidgetRepaintManager::paintAndFlush()') || true
read -r FLUSH _ < <(cost ':QBackingStore::flush(') || true
read -r PAINTS _ < <(cost ':QWidgetPrivate::sendPaintEvent(') || true
read -r DIRECT SHOWN < <(cost 'velmora::DirectBand::show(') || true
read -r PUT _ < <(cost 'velmora::X11Display::showDirect(') || true
read -r BARS _ < <(cost 'velmora::WaveformView::paintEvent(') || true
read -r TITLE _ < <(cost 'velmora::MarqueeLabel::paintEvent(') || true
read -r BACK _ < <(cost 'velmora::RootView::paintEvent(') || true
read -r POLL _ < <(cost 'velmora::Playback::poll()') || true
read -r TICKS_COST _ < <(cost 'velmora::FrameTimer::fire()') || true
awk -v mode="$MODE" -v s="$SECONDS_TO_MEASURE" -v total="${TOTAL:-0}" -v main="${MAIN:-0}" -v repaint="${REPAINT:-0}" \
    -v repaints="${REPAINTS:-0}" -v shown="${SHOWN:-0}" -v direct="${DIRECT:-0}" -v put="${PUT:-0}" -v flush="${FLUSH:-0}" \
    -v paints="${PAINTS:-0}" -v bars="${BARS:-0}" -v title="${TITLE:-0}" -v back="${BACK:-0}" \
    -v poll="${POLL:-0}" -v tickcost="${TICKS_COST:-0}" 'BEGIN {
  # A frame: a band put straight on screen, or a repaint through Qt (the bars or the title where
  # they cannot go straight, and the other views: times, progress, statistics).
  f = shown + repaints
  if (f == 0) { print "no frame was drawn"; exit }
  printf "%s: %d frames in %d s under valgrind, %d straight to the screen and %d repainted through Qt (slower than 60 Hz; the per-frame figures hold)\n", mode, f, s, shown, repaints
  printf "instructions per frame, by layer:\n"
  row("straight: the bars or title drawn, composited", direct - put)
  row("straight: the put to X", put)
  row("repainted: the bars (WaveformView::paintEvent)", bars)
  row("repainted: the title (MarqueeLabel::paintEvent)", title)
  row("repainted: the background (RootView::paintEvent)", back)
  row("repainted: other views (times, progress, stats)", paints - bars - title - back)
  row("widget repaint machinery (regions, painters)", repaint - flush - paints)
  row("backing-store flush (shared-memory put to X)", flush)
  row("the ticks, drawing or not (besides the above)", tickcost - direct)
  row("event loop, timer wake-up, X events", main - repaint - poll - tickcost)
  row("other threads (X event reader, D-Bus)", total - main)
  printf "%-48s %9.0f\n", "a frame in all", (total - poll) / f
  printf "not per frame: the once-a-second poll, %.0f instructions per poll second\n", poll / s
}
function row(name, n) { printf "%-48s %9.0f  %4.1f %%\n", name, n / f, 100 * n / total }'

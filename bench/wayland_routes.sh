#!/usr/bin/env bash
# The native Wayland route beside the XWayland route, in one run under one headless sway: the CPU
# of Velmora and of the compositor (sway, and XWayland on its route) over a window (default 30 s),
# with the pill's bars dancing, then with the panel held open and a title long enough to scroll.
# The routes take turns, for a number of rounds (default 3), each round starting with the route
# the one before ended with, and the medians close the run: one window alone swings by a fifth or
# more from one minute to the next on a VM, about what lies between the routes.
# Prints figures; never fails on a time. Sway refuses to run as root: run as root, the session
# runs as the ordinary user velmora-session (made once, as the end-to-end tests make it).
# Usage: bench/wayland_routes.sh [seconds] [rounds]
source "$(dirname "$0")/common.sh"
SECONDS_TO_MEASURE=${1:-30}
ROUNDS=${2:-3}

AS=()
SESSION_UID=$(id -u)
if [ "$(id -u)" = 0 ]; then
  id -u velmora-session >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin velmora-session
  AS=(setpriv --reuid=velmora-session --regid=velmora-session --init-groups)
  SESSION_UID=$(id -u velmora-session)
  chmod 755 "$WORK"
  mkdir -p "$WORK/home" "$WORK/config"
  chown velmora-session: "$WORK/runtime" "$WORK/home" "$WORK/config"
fi
mkdir -p "$WORK/home" "$WORK/config"
# The binary where the session's user can reach it.
cp "$BUILD/bin/velmora" "$WORK/velmora"
SESSION=(env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/runtime"
         XDG_CONFIG_HOME="$WORK/config")

read -r BUS_ADDRESS BUS_PID < <("${AS[@]}" "${SESSION[@]}" dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -sd' ')
PIDS+=("$BUS_PID")
SESSION+=(DBUS_SESSION_BUS_ADDRESS="$BUS_ADDRESS")

/usr/bin/convert -size 300x300 gradient:orange-purple "$WORK/cover.jpg"
chmod 644 "$WORK/cover.jpg"
printf 'output HEADLESS-1 resolution 1920x1080 position 0 0 bg #2a6f97 solid_color\nxwayland enable\n' >"$WORK/sway.conf"
"${AS[@]}" "${SESSION[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 XDG_SESSION_TYPE=wayland \
  sway -c "$WORK/sway.conf" >/dev/null 2>&1 &
SWAY_PID=$!
PIDS+=("$SWAY_PID")
SOCK=
for _ in $(seq 200); do
  SOCK=$(ls "$WORK/runtime"/sway-ipc.*."$SWAY_PID".sock 2>/dev/null || true)
  [ -n "$SOCK" ] && break
  sleep 0.05
done
[ -n "$SOCK" ] || { echo "sway did not start" >&2; exit 1; }
# Run by sway: records its pid, then becomes Velmora with the sample track and the switches given.
cat >"$WORK/launch.sh" <<LAUNCH
#!/bin/sh
echo \$\$ >"$WORK/runtime/launched.pid"
exec env "\$@" VELMORA_FAKE_ART="file://$WORK/cover.jpg" \\
  VELMORA_FAKE_TITLE="A Very Long Title That Keeps Scrolling Across The Open Panel" "$WORK/velmora" 2>/dev/null
LAUNCH
chmod 755 "$WORK/launch.sh"
swaymsg_() { "${AS[@]}" "${SESSION[@]}" SWAYSOCK="$SOCK" swaymsg "$@" >/dev/null; }

# Starts Velmora inside the session (so it gets sway's displays) with these switches, lets it
# settle 8 s, then prints its CPU, sway's and XWayland's over the same window as shares of one core.
measure() { # name, then VAR=value switches
  local name=$1; shift
  rm -f "$WORK/runtime/launched.pid"
  swaymsg_ exec "$WORK/launch.sh $*"
  for _ in $(seq 100); do [ -s "$WORK/runtime/launched.pid" ] && break; sleep 0.05; done
  local pid
  pid=$(cat "$WORK/runtime/launched.pid")
  PIDS+=("$pid")
  sleep 8
  local xwayland
  # XWayland is started by sway (through a short-lived child, so not sway's child) as the session's
  # user; other sessions of that user may run one too: ours has this session's runtime folder.
  xwayland=
  for candidate in $(pgrep -x Xwayland -u "$SESSION_UID" || true); do
    if (tr '\0' '\n' <"/proc/$candidate/environ") 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$WORK/runtime"; then
      xwayland=$candidate
    fi
  done
  local a0 s0 x0=0 a1 s1 x1=0
  a0=$(cpu_seconds_exact "$pid"); s0=$(cpu_seconds_exact "$SWAY_PID"); [ -n "$xwayland" ] && x0=$(cpu_seconds_exact "$xwayland")
  sleep "$SECONDS_TO_MEASURE"
  a1=$(cpu_seconds_exact "$pid"); s1=$(cpu_seconds_exact "$SWAY_PID"); [ -n "$xwayland" ] && x1=$(cpu_seconds_exact "$xwayland")
  kill "$pid"
  while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done # gone before the next start hands over to it
  awk -v n="$name" -v a0="$a0" -v a1="$a1" -v s0="$s0" -v s1="$s1" -v x0="$x0" -v x1="$x1" -v t="$SECONDS_TO_MEASURE" \
    -v rows="$WORK/rows" 'BEGIN { a = 100 * (a1 - a0) / t; s = 100 * (s1 - s0) / t; x = 100 * (x1 - x0) / t;
             printf "%-40s %7.2f %% %7.2f %% %9.2f %% %9.2f %%\n", n, a, s, x, a + s + x
             printf "%s|%f|%f|%f|%f\n", n, a, s, x, a + s + x >>rows }'
}

echo "CPU under headless sway 1.7 (pixman), shares of one core over $SECONDS_TO_MEASURE s each"
header() { printf "%-40s %9s %9s %11s %11s\n" "$1" "Velmora" "sway" "XWayland" "together"; }
native_pill() { measure "native Wayland, pill shown, bars at 60 Hz"; }
xwayland_pill() { measure "XWayland, pill shown, bars at 60 Hz" VELMORA_XWAYLAND=1; }
native_open() { measure "native Wayland, panel open, title scrolls" VELMORA_SHOW=1; }
xwayland_open() { measure "XWayland, panel open, title scrolls" VELMORA_XWAYLAND=1 VELMORA_SHOW=1; }
for round in $(seq "$ROUNDS"); do
  header "round $round"
  if [ $((round % 2)) = 1 ]; then
    native_pill; xwayland_pill; native_open; xwayland_open
  else
    xwayland_open; native_open; xwayland_pill; native_pill
  fi
done
header "median of $ROUNDS rounds"
# Each row's figures, by row, their medians in the order the first round printed them.
awk -F'|' '
  { name = $1; if (!(name in count)) order[++rows] = name
    for (i = 2; i <= 5; i++) value[name, i, ++n[name, i]] = $i + 0
    count[name]++ }
  function median(name, i,    k, j, t, c) {
    c = n[name, i]
    for (k = 1; k <= c; k++) sorted[k] = value[name, i, k]
    for (k = 2; k <= c; k++) { t = sorted[k]; for (j = k - 1; j >= 1 && sorted[j] > t; j--) sorted[j + 1] = sorted[j]; sorted[j + 1] = t }
    return c % 2 ? sorted[(c + 1) / 2] : (sorted[c / 2] + sorted[c / 2 + 1]) / 2 }
  END { for (r = 1; r <= rows; r++) { name = order[r]
          printf "%-40s %7.2f %% %7.2f %% %9.2f %% %9.2f %%\n", name, median(name, 2), median(name, 3), median(name, 4), median(name, 5) } }
' "$WORK/rows"

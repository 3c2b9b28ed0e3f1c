#!/usr/bin/env bash
# Renders the README's pictures into docs/: the pill and the open player as the screen shows them
# with a real mpv playing and the settings window (end-to-end captures under Xvfb), and a message, the stack of three
# players and the launcher as the controller draws them offscreen. Usage: scripts/docs-pngs.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --build build --target velmora quillfeed velmora_unit_tests velmora_e2e_tests >/dev/null
VELMORA_E2E_PNG_DIR="$tmp/screen" build/tests/velmora_e2e_tests --gtest_filter='RenderEndToEnd.RealMpv*:SettingsEndToEnd.Snapshot*' >/dev/null
QT_QPA_PLATFORM=offscreen VELMORA_GALLERY_DIR="$tmp/panel" build/tests/velmora_unit_tests --gtest_filter='Render.*' >/dev/null
mkdir -p docs
cp "$tmp/screen/mpv-pill.png" docs/pill.png
cp "$tmp/screen/mpv-open.png" docs/player.png
cp "$tmp/panel/message.png" docs/message.png
cp "$tmp/panel/stack.png" docs/stack.png
cp "$tmp/panel/apps.png" docs/apps.png
cp "$tmp/screen/settings.png" docs/settings.png
echo "PNGs in docs/"

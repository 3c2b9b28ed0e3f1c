#!/usr/bin/env bash
# Renders the panel's views to PNGs for review: player with a track, a message, the pill, the
# stack of three players and the launcher. Usage: scripts/view-gallery.sh [output folder]
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build/gallery}")"
cmake --build build --target velmora_unit_tests >/dev/null
QT_QPA_PLATFORM=offscreen VELMORA_GALLERY_DIR="$out" build/tests/velmora_unit_tests --gtest_filter='ViewGallery.*'
echo "PNGs in $out"

#!/usr/bin/env bash
# Installs the Debian 12 packages Velmora needs to build, run and test. Does nothing when all
# are present already. Runs apt-get directly as root, otherwise through sudo.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qtkeychain-qt6-dev libgl-dev
  libx11-dev libxcb1-dev libx11-xcb-dev libxcb-xinput-dev libxcb-randr0-dev
  libsystemd-dev nlohmann-json3-dev libcurl4-openssl-dev
  fonts-material-design-icons-iconfont
  # QtKeychain reaches the Secret Service through libsecret, which it loads at run time
  libsecret-1-0
  # tests: real players, a private bus, an X server, pointer control, screenshots
  libgtest-dev libgmock-dev
  dbus dbus-bin xvfb xdotool x11-utils x11-xserver-utils
  mpv mpv-mpris sox libsox-fmt-all playerctl
  nodejs
  imagemagick gnome-keyring libsecret-tools perl
  # the sanitizer build and the fuzz programs (clang, its sanitizer and libFuzzer runtimes)
  clang libclang-rt-dev llvm
  # benchmarks
  valgrind
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 update -q
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian 12 packages Velmora needs. Usage: install-deps.sh [run|package|all]
#   run: what building and running the application needs;
#   package: that, plus what making its Debian package needs;
#   all (the default): all of that, plus the tests, the pictures and the benchmarks.
# Does nothing when all are present already. Runs apt-get directly as root, otherwise through sudo.
set -euo pipefail

group="${1:-all}"

build=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qtkeychain-qt6-dev libgl-dev
  libx11-dev libxcb1-dev libx11-xcb-dev libxcb-xinput-dev libxcb-randr0-dev
  libsystemd-dev nlohmann-json3-dev libcurl4-openssl-dev
  # the Wayland client library the native Wayland route talks to the compositor with, and
  # wayland-scanner, which turns the vendored protocol XML into C
  libwayland-dev libwayland-bin
  # the keymap a Wayland compositor hands with the keyboard (the panel opened from the keyboard)
  libxkbcommon-dev
)
run=(
  perl fonts-material-design-icons-iconfont
  # SVG application icons of the icon themes
  libqt6svg6
  # QtKeychain reaches the Secret Service through libsecret, which it loads at run time
  libsecret-1-0
  # Qt's Wayland platform: the settings window on the native Wayland route
  qt6-wayland
  # Qt's image format plugins: covers in WebP (and TIFF), which Qt itself cannot read
  qt6-image-formats-plugins
)
package=(
  # the Debian package: dpkg-shlibdeps reads the linked libraries, file tells CPack what is ELF
  dpkg-dev file
)
extra=(
  # tests: real players, a private bus, an X server, a window manager, pointer control, screenshots
  libgtest-dev libgmock-dev
  dbus dbus-bin xvfb openbox xdotool x11-utils x11-xserver-utils
  # the window managers of the common X11 desktops, one row each in the desktop table
  xfwm4 marco mutter kwin-x11 i3-wm
  # marco stops at start without the MATE mouse settings schema
  mate-settings-daemon-common
  mpv mpv-mpris sox libsox-fmt-all playerctl
  nodejs
  imagemagick gnome-keyring libsecret-tools
  desktop-file-utils
  # the icon's PNG, drawn from its SVG
  librsvg2-bin
  # the sanitizer build and the fuzz programs (clang, its sanitizer and libFuzzer runtimes)
  clang libclang-rt-dev llvm
  # benchmarks
  valgrind
  # Wayland sessions: sway headless with its background and screen reader, GNOME Shell headless
  # with its screenshot tool (XWayland for both), and our small virtual-pointer client built
  # with wayland-scanner
  sway swaybg grim xwayland gnome-shell gnome-screenshot
  # KDE's Wayland compositor in its virtual mode (it offers the layer shell)
  kwin-wayland
  # a minimal logind for GNOME Shell on its private system bus, written for gjs
  gjs
  libwayland-dev libwayland-bin wayland-protocols
  # screen readers' view: the accessibility bus and its Python client; keys typed into a Wayland
  # session through its virtual keyboard
  at-spi2-core python3-pyatspi wtype
  # GNOME's animation setting read through a real gsettings and dconf
  libglib2.0-bin dconf-service dconf-gsettings-backend gsettings-desktop-schemas
  # a real screen locker over the panel, and a native Wayland terminal made full screen
  i3lock foot
)

case "$group" in
  run) packages=("${build[@]}" "${run[@]}") ;;
  package) packages=("${build[@]}" "${run[@]}" "${package[@]}") ;;
  all) packages=("${build[@]}" "${run[@]}" "${package[@]}" "${extra[@]}") ;;
  *) echo "usage: $0 [run|package|all]" >&2; exit 2 ;;
esac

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

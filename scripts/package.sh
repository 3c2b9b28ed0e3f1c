#!/usr/bin/env bash
# Builds the Debian package build-package/velmora_<version>_amd64.deb: a release build of the
# application and Quillfeed only, in its own folder, then CPack (dependencies from dpkg-shlibdeps).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh package
[ -f build-package/build.ninja ] || cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build-package
(cd build-package && cpack -G DEB)
ls build-package/velmora_*.deb

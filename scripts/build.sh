#!/usr/bin/env bash
# Configures (once) and builds incrementally into build/. Usage: build.sh [app]
#   app: only the application and Quillfeed (no test tools needed);
#   otherwise everything: the application, Quillfeed, the tests and the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = app ]; then
  [ -f build/build.ninja ] || cmake --preset default -DBUILD_TESTING=OFF
  cmake --build --preset default --target velmora quillfeed
else
  # A folder first configured for the application alone gains its tests here.
  if [ ! -f build/build.ninja ] || grep -q '^BUILD_TESTING:BOOL=OFF' build/CMakeCache.txt; then
    cmake --preset default -DBUILD_TESTING=ON
  fi
  cmake --build --preset default
fi

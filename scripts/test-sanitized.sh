#!/usr/bin/env bash
# Builds the unit, integration and Quillfeed tests and the fuzz corpus replayers with
# AddressSanitizer and UndefinedBehaviorSanitizer (clang, build-asan/) and runs them; any finding
# fails its test. The end-to-end tests run on the normal build only.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build-asan/build.ninja ] || cmake --preset sanitize
targets=(velmora quillfeed velmora_unit_tests velmora_integration_tests quillfeed_tests)
mapfile -t -O ${#targets[@]} targets < <(sed -n 's/^velmora_fuzz_target(\([A-Za-z0-9]*\) .*/replay_\1/p' fuzz/CMakeLists.txt)
cmake --build build-asan --target "${targets[@]}"
ctest --preset sanitize "$@"

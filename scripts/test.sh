#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine if needed, builds, and runs every test with CTest; then the
# unit, integration and Quillfeed tests and the fuzz corpus again under AddressSanitizer and
# UndefinedBehaviorSanitizer. Tests start their own buses, X servers and players, and stop exactly those.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --preset default "$@"
bash scripts/test-sanitized.sh

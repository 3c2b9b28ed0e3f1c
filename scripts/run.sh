#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine for building and running if needed, builds the application
# and Quillfeed only, and starts Velmora.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
bash scripts/build.sh app
exec build/bin/velmora "$@"

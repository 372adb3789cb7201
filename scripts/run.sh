#!/usr/bin/env bash
# Sets up, builds and starts the game. Extra arguments go to fleetforge.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target fleetforge
exec ./build/release/fleetforge "$@"

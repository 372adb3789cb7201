#!/usr/bin/env bash
# Sets up, builds and runs every test, in release and in sanitize.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
for preset in release sanitize; do
  echo "=== $preset ==="
  cmake --preset "$preset" -DFF_WERROR=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

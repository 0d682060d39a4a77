#!/usr/bin/env bash
# Installs what is missing, then builds and tests twice: a release build (warnings are errors)
# and an AddressSanitizer + UndefinedBehaviorSanitizer build. Every test runs through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

for preset in release asan; do
    echo "== $preset =="
    cmake --preset "$preset" -G Ninja
    cmake --build --preset "$preset" -j 2
    ctest --preset "$preset"
done

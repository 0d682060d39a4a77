#!/usr/bin/env bash
# Installs what is missing, checks that every C++ file follows .clang-format, then builds and
# tests twice: a release build (warnings are errors) and an AddressSanitizer +
# UndefinedBehaviorSanitizer build, then the window's tests and the core's tests of calls in flight
# once more under ThreadSanitizer.
# Every test runs through CTest.
# Then the fuzz targets run for a bounded time (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

echo "== format =="
scripts/check-format.sh

for preset in release asan; do
    echo "== $preset =="
    cmake --preset "$preset" -G Ninja
    cmake --build --preset "$preset" -j 2
    ctest --preset "$preset"
done

# The window's threads (the run, the late sort of a big directory) and the core's calls in flight
# (renames and folders at once, the walk reading ahead, the journal's shared flush) under
# ThreadSanitizer; the preset builds those tests and picks them out by name. Qt's
# libraries are not built with it, so their own locks are invisible to it: the preset has it
# ignore accesses made inside them (ignore_noninstrumented_modules) and watch ours. The undo
# tests start the command line, a fork after threads exist (die_after_fork=0).
echo "== tsan =="
cmake --preset tsan -G Ninja
cmake --build --preset tsan -j 2
ctest --preset tsan

# The fuzz targets, built with clang-14 and run for a bounded time each (default 60 s).
echo "== fuzz =="
scripts/fuzz.sh "${KESTRAVA_FUZZ_SECONDS:-60}"

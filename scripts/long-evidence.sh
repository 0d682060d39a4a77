#!/usr/bin/env bash
# The no-loss evidence at full size, outside CI: long fuzzing, chaos over 100,000 files in
# several rounds, and SIGKILL + undo of 100,000-file runs. Prints the figures as it goes.
#   scripts/long-evidence.sh [FUZZ-SECONDS]      (default 1800 per fuzz target, both at once)
# Sizes: KESTRAVA_CHAOS_FILES (100000), KESTRAVA_CHAOS_ROUNDS (5), KESTRAVA_KILL_FILES (100000),
# KESTRAVA_KILL_ROUNDS (10).
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz_seconds="${1:-1800}"

build=build/evidence-long
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRAVA_WERROR=ON \
      -DKESTRAVA_BUILD_APP=OFF >/dev/null
cmake --build "$build" -j 2 --target kestrava_evidence_tests kestrava_cli_evidence_tests

export KESTRAVA_CHAOS_FILES="${KESTRAVA_CHAOS_FILES:-100000}"
export KESTRAVA_CHAOS_ROUNDS="${KESTRAVA_CHAOS_ROUNDS:-5}"
export KESTRAVA_KILL_FILES="${KESTRAVA_KILL_FILES:-100000}"
export KESTRAVA_KILL_ROUNDS="${KESTRAVA_KILL_ROUNDS:-10}"

echo "== chaos: $KESTRAVA_CHAOS_ROUNDS rounds of $KESTRAVA_CHAOS_FILES files =="
"$build/tests/evidence/kestrava_evidence_tests" --gtest_filter='ChaosTest.*'
echo "== kill: $KESTRAVA_KILL_ROUNDS kills in runs of $KESTRAVA_KILL_FILES files =="
"$build/tests/evidence/kestrava_cli_evidence_tests" --gtest_filter='CliKillTest.*'
echo "== fuzz: ${fuzz_seconds}s per target =="
scripts/fuzz.sh "$fuzz_seconds"

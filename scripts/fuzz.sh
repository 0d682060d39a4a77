#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang-14 with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 60), all at once, starting
# from the checked-in corpus. New inputs go to build/fuzz/corpus/, crashes to
# build/fuzz/artifacts/; the checked-in corpus is only read.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

cmake --preset fuzz -G Ninja >/dev/null
cmake --build --preset fuzz -j 2

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p build/fuzz/artifacts build/fuzz/logs
pids=()
fuzzers=(album_numbering clean_name portable_names rename_plan tag_cleaning track_padding)
for fuzzer in "${fuzzers[@]}"; do
    mkdir -p "build/fuzz/corpus/$fuzzer"
    "build/fuzz/fuzz/kestrava_fuzz_$fuzzer" \
        -max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="build/fuzz/artifacts/$fuzzer-" \
        "build/fuzz/corpus/$fuzzer" "fuzz/corpus/$fuzzer" \
        >"build/fuzz/logs/$fuzzer.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!fuzzers[@]}"; do
    fuzzer="${fuzzers[$i]}"
    if wait "${pids[$i]}"; then
        runs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/logs/$fuzzer.log" |
               grep -o '[0-9]*$' || echo '?')
        echo "fuzz $fuzzer: ok, $runs executions in ${seconds}s"
    else
        echo "fuzz $fuzzer: FAILED, see build/fuzz/logs/$fuzzer.log and build/fuzz/artifacts/"
        tail -n 40 "build/fuzz/logs/$fuzzer.log"
        failed=1
    fi
done
exit "$failed"

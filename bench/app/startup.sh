#!/usr/bin/env bash
# Times program start to a shown window with the count of a 100,000-entry directory, next to the
# bare count of the same directory (both as whole processes, median of several starts); then the
# start in directories of 12,500 to 100,000 subdirectories, next to the start in an empty
# directory plus the bare listing of those subdirectories, with the window's peak memory; last, the
# start from 100,000 subdirectories on an empty folder named on the command line, which should
# cost what the start in that empty folder does: the calling directory is not read then.
# Usage: bench/app/startup.sh BUILD_DIR [RUNS]   (offscreen unless QT_QPA_PLATFORM is set;
# run under xvfb-run for a real X server)
set -euo pipefail
build=$(realpath "${1:?usage: $0 BUILD_DIR [RUNS]}")
runs=${2:-7}
probe="$build/bench/app/kestrava_start_probe"
[ -x "$probe" ] || { echo "no $probe: configure with -DKESTRAVA_BUILD_BENCH=ON and build it" >&2; exit 1; }
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

empty=$(mktemp -d "${KESTRAVA_BENCH_DIR:-/var/tmp}/kestrava-start-XXXXXX")
full=$(mktemp -d "${KESTRAVA_BENCH_DIR:-/var/tmp}/kestrava-start-XXXXXX")
many=$(mktemp -d "${KESTRAVA_BENCH_DIR:-/var/tmp}/kestrava-start-XXXXXX")
trap 'rm -rf "$empty" "$full" "$many"' EXIT
(cd "$full" && seq -f '%06g - Track.mp3' 0 99999 | xargs -d '\n' touch)

median_ms() {  # directory command... -> median wall time of $runs runs there, in ms
    local directory=$1 times=()
    shift
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s%N)
        (cd "$directory" && "$@" >/dev/null 2>&1)
        end=$(date +%s%N)
        times+=($(( (end - start) / 1000000 )))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

(cd "$full" && "$probe" >/dev/null 2>&1) || true  # warm the caches once
echo "window shows: $(cd "$full" && "$probe" 2>/dev/null)  (platform $QT_QPA_PLATFORM, median of $runs)"
echo "start to shown window, 100,000 entries: $(median_ms "$full" "$probe") ms"
echo "start to shown window, empty directory: $(median_ms "$empty" "$probe") ms"
echo "bare count of 100,000 entries, process: $(median_ms "$full" "$probe" count) ms"

peak_kib() {  # directory command... -> peak resident memory of one run there, in KiB
    local directory=$1
    shift
    (cd "$directory" && /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1)
}

echo "peak memory, empty directory: $(peak_kib "$empty" "$probe") KiB"
made=0
for size in 12500 25000 50000 100000; do
    (cd "$many" && seq -f 'Artist %06g' "$made" $((size - 1)) | xargs -d '\n' mkdir)
    made=$size
    sync
    (cd "$many" && "$probe" >/dev/null 2>&1) || true
    echo "$size subdirectories: start to shown window $(median_ms "$many" "$probe") ms," \
        "empty-directory start $(median_ms "$empty" "$probe") ms," \
        "bare listing $(median_ms "$many" "$probe" list) ms," \
        "peak memory $(peak_kib "$many" "$probe") KiB"
done
echo "from 100,000 subdirectories on an empty folder given: start to shown window" \
    "$(median_ms "$many" "$probe" open "$empty") ms, start in that folder $(median_ms "$empty" "$probe") ms"

#!/usr/bin/env bash
# Times padding against the album mode on the real binary: kestrava-cli --pad -n against
# kestrava-cli --album -n over one folder of numbered names, "D-T Title NNNNN.mp3" (99 discs of
# 1,000 tracks numbered from 0 without zeros, so that tracks 0 to 99 are padded) with the last 1%
# "Bonus NNNNN.mp3". Both read the folder's numbering the same way; padding then writes each
# number at the folder's width where the album mode takes it away. A dry run changes nothing, so
# every run reads the same folder; the modes are timed in turn, after one untimed run of each to
# warm the caches, with the full preview and with --quiet (the summary only). Prints a Markdown
# table of medians of wall and CPU time (user + system) and their ratio.
#
#   bench/cli/pad_bench.sh [path/to/kestrava-cli]
#
# Environment: FILES (default 100000), REPEATS (default 7), DISK_DIR (default /var/tmp).
set -euo pipefail

files="${FILES:-100000}"
repeats="${REPEATS:-7}"
disk_dir="${DISK_DIR:-/var/tmp}"
here="$(cd "$(dirname "$0")" && pwd)"
cli="$(realpath "${1:-$here/../../build/release/cli/kestrava-cli}")"

[ -x "$cli" ] || { echo "no kestrava-cli at $cli; build it or pass its path" >&2; exit 2; }

work="$(mktemp -d "$disk_dir/kestrava-pad-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir "$work/music"
python3 - "$work/music" "$files" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    name = f"{i // 1000 + 1}-{i % 1000} Title {i:05d}.mp3" if i < count - count // 100 \
        else f"Bonus {i:05d}.mp3"
    open(os.path.join(folder, name), "wb").close()
PY
sync

# Every mode once, untimed; each run must be a dry run that ends (0: nothing refused).
modes=("--album -n" "--pad -n" "-q --album -n" "-q --pad -n")
for mode in "${modes[@]}"; do
    # shellcheck disable=SC2086 # a mode is several words
    "$cli" $mode "$work/music" >/dev/null
done

declare -A wall cpu
for ((i = 1; i <= repeats; i++)); do
    for mode in "${modes[@]}"; do
        TIMEFORMAT='%3R %3U %3S'
        # shellcheck disable=SC2086
        read -r w u s < <({ time "$cli" $mode "$work/music" >/dev/null; } 2>&1)
        wall["$mode"]+="$w "
        cpu["$mode"]+="$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.3f", u + s }') "
        echo "  run $i, kestrava-cli $mode: $w s, CPU $u + $s s" >&2
    done
done

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
pair() {  # label album pad
    awk -v label="$1" -v w0="$(median <<<"${wall[$2]}")" -v w1="$(median <<<"${wall[$3]}")" \
        -v c0="$(median <<<"${cpu[$2]}")" -v c1="$(median <<<"${cpu[$3]}")" \
        'BEGIN { printf "| %s | %.3f s | %.3f s | %.2fx | %.3f s | %.3f s | %.2fx |\n",
                 label, w0, w1, w1 / w0, c0, c1, c1 / c0 }'
}
echo
echo "$files names in one folder, median of $repeats runs"
echo
echo "| dry run | wall, --album | --pad | ratio | CPU, --album | --pad | ratio |"
echo "|---|---:|---:|---:|---:|---:|---:|"
pair "-n (preview printed)" "--album -n" "--pad -n"
pair "-q -n (summary only)" "-q --album -n" "-q --pad -n"

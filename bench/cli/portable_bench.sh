#!/usr/bin/env bash
# Times what portable names add to a dry run: kestrava-cli -n against kestrava-cli --portable -n
# over one folder of mixed names (bare_rename.cpp create-mixed: mostly plain ASCII with track
# numbers, some Cyrillic and accented, one in twenty with characters FAT refuses, a decomposed
# accent or dots before the extension). A dry run changes nothing, so every run reads the same
# folder; the two are timed in turn, after one untimed run of each to warm the caches. Both with
# the full preview and with --quiet (the summary only, where the rule's share is largest).
# Prints a Markdown table of medians of wall and CPU time (user + system) and their ratio.
#
#   bench/cli/portable_bench.sh [path/to/kestrava-cli]
#
# Environment: FILES (default 100000), REPEATS (default 7), DISK_DIR (default /var/tmp).
set -euo pipefail

files="${FILES:-100000}"
repeats="${REPEATS:-7}"
disk_dir="${DISK_DIR:-/var/tmp}"
here="$(cd "$(dirname "$0")" && pwd)"
cli="$(realpath "${1:-$here/../../build/release/cli/kestrava-cli}")"

[ -x "$cli" ] || { echo "no kestrava-cli at $cli; build it or pass its path" >&2; exit 2; }

work="$(mktemp -d "$disk_dir/kestrava-portable-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
c++ -O2 -std=c++20 "$here/bare_rename.cpp" -o "$work/bare_rename"
"$work/bare_rename" create-mixed "$work/music" "$files"
sync

# Every mode once, untimed; each run must be a dry run that ends (0: nothing refused).
modes=("-n" "--portable -n" "-q -n" "-q --portable -n")
for mode in "${modes[@]}"; do
    # shellcheck disable=SC2086 # a mode is several words
    "$cli" -t all $mode "$work/music" >/dev/null
done

declare -A wall cpu
for ((i = 1; i <= repeats; i++)); do
    for mode in "${modes[@]}"; do
        TIMEFORMAT='%3R %3U %3S'
        # shellcheck disable=SC2086
        read -r w u s < <({ time "$cli" -t all $mode "$work/music" >/dev/null; } 2>&1)
        wall["$mode"]+="$w "
        cpu["$mode"]+="$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.3f", u + s }') "
        echo "  run $i, kestrava-cli $mode: $w s, CPU $u + $s s" >&2
    done
done

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
pair() {  # label without with
    awk -v label="$1" -v w0="$(median <<<"${wall[$2]}")" -v w1="$(median <<<"${wall[$3]}")" \
        -v c0="$(median <<<"${cpu[$2]}")" -v c1="$(median <<<"${cpu[$3]}")" \
        'BEGIN { printf "| %s | %.3f s | %.3f s | %.2fx | %.3f s | %.3f s | %.2fx |\n",
                 label, w0, w1, w1 / w0, c0, c1, c1 / c0 }'
}
echo
echo "$files names in one folder, median of $repeats runs"
echo
echo "| dry run | wall | with --portable | ratio | CPU | with --portable | ratio |"
echo "|---|---:|---:|---:|---:|---:|---:|"
pair "-n (preview printed)" "-n" "--portable -n"
pair "-q -n (summary only)" "-q -n" "-q --portable -n"
echo
echo "Machine: $(nproc) cores, $(uname -sr); $(findmnt -no FSTYPE -T "$work") under $disk_dir."

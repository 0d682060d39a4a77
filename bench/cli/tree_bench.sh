#!/usr/bin/env bash
# Times kestrava-cli -r over a library tree ("Artist NNN/Album NNN", files spread evenly) against
# the floor, a bare C walk that opens each folder relative to its parent and renames its files
# with renameat2(RENAME_NOREPLACE) (bare_rename.cpp rename-tree). Also: peak memory of -r
# against a run over one folder as large as the tree's largest, and -r -n against -n over the
# same number of files in one folder. Prints a Markdown table of medians.
#
#   bench/cli/tree_bench.sh [path/to/kestrava-cli]
#
# Environment: FILES and FOLDERS (default 1000000 and 50000), PREVIEW_FILES and PREVIEW_FOLDERS
# (default 100000 and 5000), REPEATS (default 3), DISK_DIR (default /var/tmp).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cli="$(realpath "${1:-$root/build/release/cli/kestrava-cli}")"
files="${FILES:-1000000}"
folders="${FOLDERS:-50000}"
preview_files="${PREVIEW_FILES:-100000}"
preview_folders="${PREVIEW_FOLDERS:-5000}"
repeats="${REPEATS:-3}"
disk_dir="${DISK_DIR:-/var/tmp}"

[ -x "$cli" ] || { echo "no kestrava-cli at $cli; build it or pass its path" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time missing: apt-get install time" >&2; exit 2; }

work="$(mktemp -d "$disk_dir/kestrava-tree-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
floor="$work/bare_rename"
c++ -O2 -std=c++20 "$here/bare_rename.cpp" -o "$floor"

# "wall-microseconds cpu-microseconds peak-kilobytes" of one command on a fresh tree.
measure() {  # make-command... -- run-command...
    local make=() stats="$work/stats" times="$work/times" TIMEFORMAT='%3R %3U %3S'
    while [ "$1" != -- ]; do make+=("$1"); shift; done
    shift
    rm -rf "$work/tree"
    "${make[@]}"
    sync
    { time /usr/bin/time -f '%M' -o "$stats" "$@" >/dev/null; } 2>"$times" || true
    awk -v peak="$(tail -n 1 "$stats")" \
        '{ printf "%d %d %d\n", $1 * 1e6, ($2 + $3) * 1e6, peak }' "$times"
}

median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A wall cpu memory
run() {  # label make-command... -- run-command...
    local label="$1" result
    shift
    result=$(measure "$@")
    read -r w c m <<<"$result"
    wall["$label"]+="$w "
    cpu["$label"]+="$c "
    memory["$label"]+="$m "
    echo "  $label: $((w / 1000)) ms, CPU $((c / 1000)) ms, $m KiB" >&2
}

tree=("$floor" create-tree "$work/tree" "$files" "$folders")
largest=("$floor" create "$work/tree" $(((files + folders - 1) / folders)))
preview_tree=("$floor" create-tree "$work/tree" "$preview_files" "$preview_folders")
preview_flat=("$floor" create "$work/tree" "$preview_files")
for ((i = 1; i <= repeats; i++)); do
    run "floor: bare walk" "${tree[@]}" -- "$floor" rename-tree "$work/tree" mp3
    run "kestrava-cli -r" "${tree[@]}" -- "$cli" -q -r "$work/tree"
    run "kestrava-cli, largest folder alone" "${largest[@]}" -- "$cli" -q "$work/tree"
    run "kestrava-cli -r -n, tree" "${preview_tree[@]}" -- "$cli" -q -r -n "$work/tree"
    run "kestrava-cli -n, one folder" "${preview_flat[@]}" -- "$cli" -q -n "$work/tree"
done

row() {  # label reference
    awk -v label="$1" -v w="$(median <<<"${wall[$1]}")" -v c="$(median <<<"${cpu[$1]}")" \
        -v m="$(median <<<"${memory[$1]}")" -v fw="$(median <<<"${wall[$2]}")" \
        -v fc="$(median <<<"${cpu[$2]}")" -v fm="$(median <<<"${memory[$2]}")" \
        'BEGIN { printf "| %s | %.2f s | %.2fx | %.2f s | %.2fx | %.1f MiB | %.2fx |\n",
                 label, w / 1e6, w / fw, c / 1e6, c / fc, m / 1024, m / fm }'
}
echo
echo "$files files in $folders folders (-r -n: $preview_files in $preview_folders), median of $repeats"
echo
echo "| run | wall | vs | CPU | vs | peak memory | vs |"
echo "|---|---:|---:|---:|---:|---:|---:|"
row "floor: bare walk" "floor: bare walk"
row "kestrava-cli -r" "floor: bare walk"
row "kestrava-cli, largest folder alone" "kestrava-cli, largest folder alone"
row "kestrava-cli -r" "kestrava-cli, largest folder alone"
row "kestrava-cli -n, one folder" "kestrava-cli -n, one folder"
row "kestrava-cli -r -n, tree" "kestrava-cli -n, one folder"
echo
echo "Machine: $(nproc) cores, $(uname -sr); $(findmnt -no FSTYPE -T "$work") under $disk_dir."

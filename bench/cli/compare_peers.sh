#!/usr/bin/env bash
# Times kestrava-cli against the floor (a bare readdir + renameat2 loop, bare_rename.cpp) and
# Perl rename, on fresh trees of 10,000 and 100,000 files, on a disk-backed directory and on
# tmpfs. Prints a Markdown table of median wall time, time against the floor that does the
# same work, and peak memory (maximum resident set size).
#
#   bench/cli/compare_peers.sh [path/to/kestrava-cli [path/to/baseline/kestrava-cli]]
#
# With a baseline binary (an earlier build), it is timed too, with and without its journal, so
# that a change can be weighed against the version before it.
#
# Environment: REPEATS (runs per figure, default 5), SIZES (default "10000 100000"),
# DISK_DIR (default /var/tmp). Needs /usr/bin/time and the "rename" package; mounting the
# tmpfs needs root, else /dev/shm is used.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cli="$(realpath "${1:-$root/build/release/cli/kestrava-cli}")"
baseline="${2:+$(realpath "$2")}"
repeats="${REPEATS:-5}"
sizes="${SIZES:-10000 100000}"
disk_dir="${DISK_DIR:-/var/tmp}"

[ -x "$cli" ] || { echo "no kestrava-cli at $cli; build it or pass its path" >&2; exit 2; }
[ -z "$baseline" ] || [ -x "$baseline" ] || { echo "no baseline at $baseline" >&2; exit 2; }
command -v rename >/dev/null || { echo "Perl rename missing: apt-get install rename" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time missing: apt-get install time" >&2; exit 2; }

work="$(mktemp -d "$disk_dir/kestrava-bench-XXXXXX")"
tmpfs_dir="$work/tmpfs"
mounted=0
cleanup() {
    if [ "$mounted" = 1 ]; then umount "$tmpfs_dir" || true; fi
    rm -rf "$work" "${shm_dir:-}"
}
trap cleanup EXIT

floor="$work/bare_rename"
c++ -O2 -std=c++20 "$here/bare_rename.cpp" -o "$floor"

mkdir "$tmpfs_dir"
if mount -t tmpfs -o size=2g kestrava-bench "$tmpfs_dir" 2>/dev/null; then
    mounted=1
else
    shm_dir="$(mktemp -d /dev/shm/kestrava-bench-XXXXXX)"
    tmpfs_dir="$shm_dir"
fi

# Each tool does the same work: the mp3 files (any case; the command line's default type), or
# with "audio" the mp3, ogg and wav files, lose their leading run of digits, spaces, '#', '_'
# and '-'; the other files stay as they are.
perl_rename='cd "$1" && find . -maxdepth 1 -type f -iname "*.mp3" -print0 |
    rename -0 -d "s/^[0-9 #_-]+//"'
command_for() {  # tool tree; sets the array "command" and the extensions it renames
    extensions="mp3"
    case "$1" in
        floor) command=("$floor" rename "$2" mp3) ;;
        kestrava-cli) command=("$cli" --quiet "$2") ;;
        "kestrava-cli --journal") command=("$cli" --quiet --journal "$2.journal" "$2") ;;
        baseline) command=("$baseline" --quiet "$2") ;;
        "baseline --journal") command=("$baseline" --quiet --journal "$2.journal" "$2") ;;
        "Perl rename") command=(sh -c "$perl_rename" sh "$2") ;;
        "floor, audio")
            command=("$floor" rename "$2" mp3 ogg wav)
            extensions="mp3|ogg|wav"
            ;;
        "kestrava-cli --type audio")
            command=("$cli" --quiet --type audio "$2")
            extensions="mp3|ogg|wav"
            ;;
    esac
}

# Prints "wall-microseconds cpu-microseconds peak-kilobytes" for one run on a fresh tree,
# after checking that the run did its work. CPU time (user + system, the tool and its
# children) is the steadier figure on a machine shared with other work.
measure() {  # tool base-directory size
    local tree="$2/tree" stats="$work/stats" times="$work/times" left TIMEFORMAT='%3R %3U %3S'
    rm -rf "$tree" "$tree.journal"
    "$floor" create "$tree" "$3"
    sync
    command_for "$1" "$tree"
    { time /usr/bin/time -f '%M' -o "$stats" "${command[@]}" >/dev/null; } 2>"$times"
    left=$(find "$tree" -maxdepth 1 -regextype posix-extended \
        -iregex ".*/[0-9 #_-][^/]*\\.($extensions)" | wc -l)
    if [ "$left" != 0 ]; then
        echo "$1 left $left files unrenamed in $tree" >&2
        exit 1
    fi
    awk -v peak="$(tail -n 1 "$stats")" \
        '{ printf "%d %d %d\n", $1 * 1e6, ($2 + $3) * 1e6, peak }' "$times"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

tools=("floor" "kestrava-cli" "kestrava-cli --journal" "Perl rename" "floor, audio"
       "kestrava-cli --type audio")
[ -z "$baseline" ] || tools+=("baseline" "baseline --journal")
declare -A wall cpu memory
for size in $sizes; do
    for fs in disk tmpfs; do
        base="$work"
        [ "$fs" = tmpfs ] && base="$tmpfs_dir"
        for ((run = 1; run <= repeats; run++)); do
            # Interleaved, so that a busy moment of the machine falls on every tool alike.
            for tool in "${tools[@]}"; do
                result=$(measure "$tool" "$base" "$size")
                read -r wall_us cpu_us peak <<<"$result"
                wall["$size,$fs,$tool"]+="$wall_us "
                cpu["$size,$fs,$tool"]+="$cpu_us "
                memory["$size,$fs,$tool"]+="$peak "
                echo "  $size $fs $tool: $((wall_us / 1000)) ms, CPU $((cpu_us / 1000)) ms," \
                     "$peak KiB" >&2
            done
        done
    done
done

echo
middle() { tr ' ' '\n' <<<"$1" | grep . | median; }

echo "| files | file system | tool | wall time | vs floor | CPU time | vs floor | peak memory |"
echo "|---:|---|---|---:|---:|---:|---:|---:|"
for size in $sizes; do
    for fs in disk tmpfs; do
        for tool in "${tools[@]}"; do
            # Each tool against the floor that does the same work.
            reference="floor"
            [[ "$tool" == *audio ]] && reference="floor, audio"
            key="$size,$fs,$tool"
            awk -v size="$size" -v fs="$fs" -v tool="$tool" -v m="$(middle "${memory[$key]}")" \
                -v w="$(middle "${wall[$key]}")" -v fw="$(middle "${wall[$size,$fs,$reference]}")" \
                -v c="$(middle "${cpu[$key]}")" -v fc="$(middle "${cpu[$size,$fs,$reference]}")" \
                'BEGIN { printf "| %d | %s | %s | %.3f s | %.2fx | %.3f s | %.2fx | %.1f MiB |\n",
                         size, fs, tool, w / 1e6, w / fw, c / 1e6, c / fc, m / 1024 }'
        done
    done
done
echo
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)," \
     "$(free -g | awk '/Mem:/ { print $2 }') GiB RAM, $(uname -sr);" \
     "disk: $(findmnt -no FSTYPE -T "$work") under $disk_dir; tmpfs: $tmpfs_dir;" \
     "median of $repeats runs each."

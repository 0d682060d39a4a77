#!/usr/bin/env bash
# Times kestrava-cli -r (and its dry run, -n) on a share that answers every call late: slow_share.c, a FUSE passthrough
# with a fixed delay per call that serves many calls at once, as a file server does. Against it,
# a plain serial rename(2) loop over the same tree (bare_rename plain-rename-tree: no safety, no
# journal), the floor of any serial renamer. Times the run with its journal, the album mode and
# the undo, each on a fresh tree, with links (as sshfs) and without (as SMB through FUSE), and
# prints a Markdown table of medians with each figure against the serial loop.
#
#   bench/share/share_bench.sh [path/to/kestrava-cli]
#
# Environment: DELAY_US (default 2000), FOLDERS and FILES (default 60 and 1200: albums of 20),
# REPEATS (default 3), DISK_DIR (default /var/tmp). Needs root or fuse3's fusermount3, and
# libfuse3-dev to build the share.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cli="$(realpath "${1:-$root/build/release/cli/kestrava-cli}")"
delay="${DELAY_US:-2000}"
folders="${FOLDERS:-60}"
files="${FILES:-1200}"
repeats="${REPEATS:-3}"
disk_dir="${DISK_DIR:-/var/tmp}"

[ -x "$cli" ] || { echo "no kestrava-cli at $cli; build it or pass its path" >&2; exit 2; }
pkg-config --exists fuse3 || { echo "libfuse3-dev missing: apt-get install libfuse3-dev" >&2; exit 2; }

work="$(mktemp -d "$disk_dir/kestrava-share-bench-XXXXXX")"
share="$work/share"
cleanup() {
    fusermount3 -u "$share" 2>/dev/null || umount -l "$share" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

cc -O2 $(pkg-config --cflags fuse3) "$here/slow_share.c" -o "$work/slow_share" \
    $(pkg-config --libs fuse3)
c++ -O2 -std=c++20 "$root/bench/cli/bare_rename.cpp" -o "$work/bare_rename"
mkdir "$share"

# Milliseconds the command takes, run in the share's tree.
time_ms() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# One figure: a fresh tree in the backing folder, the share mounted over it, the command timed.
# "undo" first runs kestrava-cli untimed and times its undo.
measure() {
    local links="$1" what="$2"
    local backing="$work/backing" journal="$work/journal"
    rm -rf "$backing" "$journal"
    local tree=create-tree
    [ "$what" = album ] && tree=create-album-tree
    "$work/bare_rename" "$tree" "$backing" "$files" "$folders"
    # A server answers as many calls at once as come (libfuse's own default of 10 threads would
    # cap the calls in flight at 10, a limit of this box, not of a network).
    local mount_options="delay_us=$delay,max_threads=256"
    [ "$links" = yes ] || mount_options="$mount_options,nolinks"
    "$work/slow_share" "$backing" "$share" -o "$mount_options"
    case "$what" in
        serial) time_ms "$work/bare_rename" plain-rename-tree "$share" mp3 ogg wav ;;
        run) time_ms "$cli" -q -r -t audio --journal "$journal" "$share" ;;
        dry) time_ms "$cli" -q -n -r -t audio "$share" ;;
        album) time_ms "$cli" -q -r -t audio --album --journal "$journal" "$share" ;;
        undo)
            "$cli" -q -r -t audio --journal "$journal" "$share" >/dev/null 2>&1 || true
            time_ms "$cli" -q --undo "$journal"
            ;;
    esac
    fusermount3 -u "$share"
}

echo "A share answering each call ${delay} us late; $files files in $folders folders;"
echo "median of $repeats runs, milliseconds, and against the serial rename loop."
echo
echo "| share | serial rename() loop | run with journal | album mode | undo | dry run (-n) |"
echo "|---|---|---|---|---|---|"
for links in yes no; do
    declare -A figure=()
    for what in serial run album undo dry; do
        figure[$what]=$(for _ in $(seq "$repeats"); do measure "$links" "$what"; done | median)
    done
    label=$([ "$links" = yes ] && echo "links (as sshfs)" || echo "no links (as SMB)")
    row="| $label | ${figure[serial]}"
    for what in run album undo dry; do
        row="$row | ${figure[$what]} ($(awk -v a="${figure[$what]}" -v b="${figure[serial]}" \
            'BEGIN { printf "%.2fx", a / b }'))"
    done
    echo "$row |"
done

#!/usr/bin/env bash
# One memcheck run of kestrava-cli over a small directory of hostile names: a real run with a
# journal and JSON output, then its undo. Any error valgrind finds fails the test.
#   valgrind_cli.sh PATH-TO-kestrava-cli
set -euo pipefail
cli="$1"
base=/var/tmp
[ -w "$base" ] || base="${TMPDIR:-/tmp}"
work="$(mktemp -d "$base/kestrava-valgrind-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir "$work/music"
cd "$work/music"
touch '01 - Intro.mp3' '02 - Intro.mp3' '1.mp3' $'03 \xff\xfe Bad.mp3' $'04 \x1b[2J.mp3' \
      $'05 - \xe2\x80\xae3pm.exe.mp3' '06%20Space.mp3' '.07 hidden.mp3' '2009'
mkdir '08 - Album.mp3'
memcheck=(valgrind --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite
          --track-fds=no)
status=0
"${memcheck[@]}" "$cli" --json --spaces --type all --journal "$work/journal" . >/dev/null ||
    status=$?
[ "$status" -eq 99 ] && { echo "valgrind found errors in the run"; exit 1; }
[ "$status" -le 1 ] || { echo "the run ended with status $status"; exit 1; }
status=0
"${memcheck[@]}" "$cli" --undo "$work/journal" >/dev/null || status=$?
[ "$status" -eq 99 ] && { echo "valgrind found errors in the undo"; exit 1; }
[ "$status" -eq 0 ] || { echo "the undo ended with status $status"; exit 1; }
echo "valgrind: no errors"

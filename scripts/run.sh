#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds the window and the command line, and starts the
# window in the directory this was called from. Without a graphical display it says so and how
# to use the command line instead.
set -euo pipefail
start_dir=$PWD
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/run"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target kestrava kestrava-cli

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    cat >&2 <<MESSAGE
kestrava: built, but there is no graphical display here (DISPLAY and WAYLAND_DISPLAY are unset),
so the window cannot open. Rename from the command line instead:

    $build/cli/kestrava-cli --help

or start the window on a machine with a desktop, or over ssh -X.
MESSAGE
    exit 2
fi
cd "$start_dir"
exec "$build/app/kestrava" "$@"

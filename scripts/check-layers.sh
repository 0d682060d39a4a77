#!/usr/bin/env bash
# Checks that each folder of core/ includes only from itself and the folders before it in the
# order tags, naming, platform, run, journal: the layout stays the architecture.
set -euo pipefail
cd "$(dirname "$0")/../core"
order=(tags naming platform run journal)
status=0
for i in "${!order[@]}"; do
    folder="${order[$i]}"
    allowed="${order[*]:0:$((i + 1))}"
    while IFS= read -r line; do
        file="${line%%:*}"
        used="$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$line")"
        if [[ " $allowed " != *" $used "* ]]; then
            echo "layers: $file includes from $used/, which comes after $folder/" >&2
            status=1
        fi
    done < <(grep -HE '#include "[a-z_]+/' "$folder"/* || true)
done
[ "$status" -eq 0 ] && echo "layers: core/ includes only downwards (${order[*]})"
exit "$status"

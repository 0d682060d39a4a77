#!/usr/bin/env bash
# Fails when a C++ file differs from the repository's .clang-format style, and names the lines.
# Fix with: clang-format-14 -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.h.in')
else
    mapfile -t files < <(find app bench cli core fuzz tests -name '*.cpp' -o -name '*.h' -o -name '*.h.in')
fi
if ! clang-format-14 --dry-run --Werror "${files[@]}"; then
    echo "format: the files above differ from .clang-format; run clang-format-14 -i on them" >&2
    exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"

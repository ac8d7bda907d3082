#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The CMake files name every source explicitly: a .cpp that no list names
# would silently not be built, and a test file silently never run. Every
# .cpp of the tree must be compiled in this build (the benchmarks are
# built only by `make bench`).
#   build_lists_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
commands=$2/compile_commands.json
unlisted=()
while IFS= read -r f; do
    grep -qF "\"file\": \"$src/$f\"" "$commands" || unlisted+=("$f")
done < <(cd "$src" && find . -name '*.cpp' \
             -not -path './build*' -not -path './.git/*' -not -path './play/*' \
             -not -path './bench/*' | sed 's|^\./||' | sort)
if [[ ${#unlisted[@]} -gt 0 ]]; then
    echo "sources that no CMake list names:" >&2
    printf '  %s\n' "${unlisted[@]}" >&2
    exit 1
fi

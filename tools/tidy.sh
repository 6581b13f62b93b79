#!/usr/bin/env bash
# Runs clang-tidy-19 with the repository's .clang-tidy over the project's own sources, as compiled in the
# build folder given (its compile_commands.json), one file per core. Exit 1 on any finding.
# Usage: tools/tidy.sh BUILD_DIR [FILE...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:?usage: tidy.sh BUILD_DIR [FILE...]}"
shift
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: configure the build first"; exit 2; }
cd "$root"
if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files 'engine/*.cpp' 'kits/*.cpp' 'game/*.cpp' 'window/*.cpp' 'picture/*.cpp' 'autoplay/*.cpp' 'app/*.cpp' 'tests/*.cpp' 'bench/*.cpp' 'fuzz/*.cpp')
fi
# GCC-only warning flags in the compile commands are not the checks' business, nor is libstdc++ 12's
# stable_sort calling what clang 19 calls deprecated.
printf '%s\n' "${files[@]}" |
    xargs -P "$(nproc)" -n 4 clang-tidy-19 -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option \
        --extra-arg=-Wno-deprecated-declarations \
        > "$build/tidy.log" 2>&1 || {
    grep -E 'error:|warning:' "$build/tidy.log" | sort -u | head -n 200
    echo "clang-tidy: $(grep -cE '(error|warning): .*\[' "$build/tidy.log") finding(s); the whole report is in $build/tidy.log"
    exit 1
}
echo "clang-tidy: clean (${#files[@]} files)"

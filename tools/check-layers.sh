#!/usr/bin/env bash
# Fails when a file includes a header from a layer above its own. The order, bottom first:
#
#   engine:  math -> core -> store -> handle -> routine -> reflect -> scene -> events -> content -> runtime
#            -> services (physics, navigation, animation, audio, render, trace; then ui, which shows render's
#            sprites) -> setup (registers every engine type and system)
#   above:   engine -> kits -> game -> window (the windowed front), picture (top-down pictures) -> autoplay -> app; tests/<layer> and bench see their
#            own layer and those below.
#
# Folders of one rank (the services) do not include each other. Usage: check-layers.sh [ROOT]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

declare -A rank=(
    [engine/math]=0 [engine/core]=1 [engine/store]=2 [engine/handle]=3 [engine/routine]=4 [engine/reflect]=5
    [engine/scene]=6 [engine/events]=7 [engine/content]=8 [engine/runtime]=9
    [engine/physics]=10 [engine/navigation]=10 [engine/animation]=10 [engine/audio]=10 [engine/render]=10
    [engine/trace]=10 [engine/state]=10 [engine/ui]=11 [engine/setup]=12
    [kits]=20 [game]=30 [window]=35 [picture]=35 [autoplay]=37 [app]=40
    [tests/engine]=12 [tests/soak]=12 [tests/kits]=20 [tests/game]=30 [tests/window]=35 [tests/picture]=35 [tests/autoplay]=37 [tests/app]=40 [bench]=40
)

# The layer a path belongs to, into $layer: engine and test files by two folders, the rest by the top one.
layer_of() {
    local top="${1%%/*}" rest="${1#*/}"
    case "$top" in
        engine | tests) layer="$top/${rest%%/*}" ;;
        *) layer="$top" ;;
    esac
}

faults=0
while IFS= read -r file; do
    layer_of "$file"
    from="$layer"
    [ -n "${rank[$from]+x}" ] || { echo "$file: layer '$from' has no place in the order"; faults=$((faults + 1)); continue; }
    while IFS= read -r line; do
        [[ "$line" =~ ^#include\ \"([^\"]+)\" ]] || continue
        header="${BASH_REMATCH[1]}"
        layer_of "$header"
        to="$layer"
        [ "$to" = "$from" ] && continue
        [ -n "${rank[$to]+x}" ] || continue  # not a project header
        # A test may include its own layer's code (tests/game -> game).
        [ "$from" = "tests/${to}" ] && continue
        [ "$from" = "tests/engine" ] && [[ "$to" == engine/* ]] && continue
        if [ "${rank[$to]}" -ge "${rank[$from]}" ]; then
            echo "$file: includes $header, which is not below $from"
            faults=$((faults + 1))
        fi
    done < <(grep -E '^#include "' "$file" || true)
done < <(if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files 'engine/*' 'kits/*' 'game/*' 'window/*' 'picture/*' 'autoplay/*' 'app/*' 'tests/*' 'bench/*'
else
    find engine kits game window picture autoplay app tests bench -type f
fi | grep -E '\.(h|cpp)$')

if [ "$faults" -gt 0 ]; then
    echo "$faults include(s) against the layer order"
    exit 1
fi
echo "layers: every include points down"

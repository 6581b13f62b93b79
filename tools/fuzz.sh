#!/usr/bin/env bash
# Runs the libFuzzer targets of a build configured with -DSALVO_SANITIZE=ON -DSALVO_FUZZ=ON (clang-19), each
# for the seconds given, from a corpus seeded with its kept cases and seeds (fuzz/seeds.txt) and the JSON
# dictionary. A crash, leak, timeout (10 s an input) or out-of-memory (2 GB) stops with exit 1; the input
# that did it is left in BUILD/fuzz-findings/<target>/: keep it in fuzz/cases/<target>/ once mended, so the
# suite replays it.
#
#   tools/fuzz.sh BUILD SECONDS [TARGET...]      e.g. tools/fuzz.sh build-fuzz 20, or 3600 for a campaign
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: fuzz.sh BUILD SECONDS [TARGET...]}" && pwd)"
seconds="${2:?usage: fuzz.sh BUILD SECONDS [TARGET...]}"
shift 2
cd "$root"
if [ $# -gt 0 ]; then
    targets=("$@")
else
    mapfile -t targets < <(sed -nE 's/^([a-z_]+) .*/\1/p' fuzz/seeds.txt)
fi

failed=0
for target in "${targets[@]}"; do
    program="$build/fuzz_$target"
    [ -x "$program" ] || { echo "fuzz: no $program (configure with -DSALVO_FUZZ=ON)"; exit 2; }
    corpus="$build/fuzz-corpus/$target"
    findings="$build/fuzz-findings/$target"
    mkdir -p "$corpus" "$findings"
    # shellcheck disable=SC2046  # the globs of seeds.txt expand here on purpose
    for seed in $(sed -nE "s/^$target (.*)/\1/p" fuzz/seeds.txt) fuzz/cases/"$target"/*; do
        [ -f "$seed" ] && cp "$seed" "$corpus/seed-$(echo "$seed" | tr '/' '_')"
    done
    echo "fuzz: $target for ${seconds} s"
    if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$program" "$corpus" -dict=fuzz/json.dict -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" -print_final_stats=1 > "$build/fuzz-$target.log" 2>&1; then
        echo "fuzz: $target FAILED; see $build/fuzz-$target.log and $findings/"
        grep -E 'ERROR|SUMMARY|Test unit written' "$build/fuzz-$target.log" | head -n 5
        failed=1
    else
        grep -E 'stat::number_of_executed_units|cov:' "$build/fuzz-$target.log" | tail -n 2 || true
    fi
done
exit "$failed"

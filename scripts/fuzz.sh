#!/usr/bin/env bash
# Fuzzes every reader of files Corvane did not write: builds the libFuzzer harnesses with clang
# in build-fuzz/ (CMake option CORVANE_FUZZ) and runs each for a bounded time, starting from
# its seed corpus in tests/fuzz/corpus/<harness>/.
#
#   scripts/fuzz.sh                      every harness, 60 s each
#   scripts/fuzz.sh 3600 midi-file       one harness for an hour
#
# New inputs go to build-fuzz/corpus/<harness>/, crashes to build-fuzz/findings/<harness>/;
# a crash makes the script fail. A found input belongs in the seed corpus as a regression case.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
    harnesses=(replay-script midi-file app-settings display-settings window-layout theme-file data-file-repair decoder)
fi

bash scripts/setup.sh

# Warnings are errors in the GCC builds of the tests; clang's own set only shows here.
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCORVANE_FUZZ=ON -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCHMARKS=OFF \
    -DCORVANE_WERROR=OFF >/dev/null
nice -n 10 cmake --build "$build" --target corvane_fuzz

failed=()
for harness in "${harnesses[@]}"; do
    corpus="$build/corpus/$harness"
    findings="$build/findings/$harness"
    mkdir -p "$corpus" "$findings" "$build/logs"
    log="$build/logs/$harness.log"

    echo "=== fuzz-$harness: ${seconds} s ==="
    if ! "$build/tests/fuzz/fuzz-$harness" "$corpus" "tests/fuzz/corpus/$harness" \
        -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 -print_final_stats=1 \
        -artifact_prefix="$findings/" >"$log" 2>&1; then
        failed+=("$harness")
        grep -E "ERROR|SUMMARY|Test unit written" "$log" || tail -n 20 "$log"
    fi

    # The last status line: executions, coverage (cov), corpus size (corp) and speed (exec/s).
    grep -E "^#[0-9]+" "$log" | tail -n 1 || true
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found faults in: ${failed[*]} (inputs in $build/findings/)" >&2
    exit 1
fi

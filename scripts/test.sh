#!/usr/bin/env bash
# Installs what is missing, builds Corvane and runs every test.
#   scripts/test.sh                        normal build in build/
#   CORVANE_SANITIZER=asan scripts/test.sh AddressSanitizer + UBSan, in build-asan/
#   CORVANE_SANITIZER=tsan scripts/test.sh ThreadSanitizer, in build-tsan/
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build_dir=build
options=()
case "${CORVANE_SANITIZER:-}" in
    "") ;;
    asan) build_dir=build-asan; options+=(-DCORVANE_ASAN=ON -DCORVANE_BUILD_BENCHMARKS=OFF) ;;
    tsan) build_dir=build-tsan; options+=(-DCORVANE_TSAN=ON -DCORVANE_BUILD_BENCHMARKS=OFF) ;;
    *) echo "CORVANE_SANITIZER must be asan or tsan" >&2; exit 2 ;;
esac

# CORVANE_WERROR=ON (as CI sets it) makes a warning in Corvane's own code fail the build.
options+=(-DCORVANE_WERROR="${CORVANE_WERROR:-OFF}")

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
cmake --build "$build_dir"

source scripts/virtual-display.sh

# Leaks are checked: Corvane's own fail the run, the system libraries' listed ones do not.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp print_suppressions=0}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1 halt_on_error=1}"

ctest --test-dir "$build_dir" --output-on-failure -j 2

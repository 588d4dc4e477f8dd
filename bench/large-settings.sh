#!/bin/bash
# A start and a close of corvane-replay with large settings files, beside the same run with no
# settings files at all (the baseline), in one run.
#   bench/large-settings.sh [BUILD_DIR] [INPUTS] [WINDOWS] [ROUTES]
# settings.xml lists INPUTS enabled inputs (none plugged in); DisplayWindows.xml holds WINDOWS
# display windows with ROUTES routes each. Prints each run's wall time and the ratio to the
# baseline. Needs a display (DISPLAY); only one Corvane may run at a time.
set -euo pipefail

build=${1:-build}
inputs=${2:-100000}
windows=${3:-26}
routes=${4:-10000}
replay=$(find "$(realpath "$build")" -path '*corvane-replay_artefacts*' -name corvane-replay -type f | head -1)
[ -x "$replay" ] || { echo "build corvane-replay first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run NAME INPUTS WINDOWS ROUTES: prints the seconds one start and close take.
run() {
    local home="$work/$1/home"
    mkdir -p "$home/.config/Corvane"
    python3 - "$home/.config/Corvane" "$2" "$3" "$4" <<'PY'
import sys
folder, inputs, windows, routes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
if inputs:
    with open(folder + "/settings.xml", "w") as f:
        f.write('<CorvaneSettings enabledMidiDevices="%s"/>\n' % ";".join("input-%d" % i for i in range(inputs)))
if windows:
    with open(folder + "/DisplayWindows.xml", "w") as f:
        f.write('<DisplayWindows viewMode="cascade">')
        for w in range(windows):
            f.write('<Window name="%s" open="1">' % chr(65 + w))
            f.write("".join('<Route device="device-%d"/>' % r for r in range(routes)))
            f.write("</Window>")
        f.write("</DisplayWindows>\n")
PY
    printf '0 close\n' > "$work/$1/script.txt"
    local start end
    start=$(date +%s.%N)
    (cd "$work/$1" && HOME="$home" "$replay" script.txt >/dev/null 2>&1)
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

baseline=$(run baseline 0 0 0)
many_inputs=$(run inputs "$inputs" 0 0)
many_routes=$(run routes 0 "$windows" "$routes")
printf 'no settings files (baseline):       %6.2f s\n' "$baseline"
printf '%d enabled inputs:              %6.2f s  (%.1f x baseline)\n' "$inputs" "$many_inputs" "$(echo "$many_inputs / $baseline" | bc -l)"
printf '%d windows x %d routes:       %6.2f s  (%.1f x baseline)\n' "$windows" "$routes" "$many_routes" "$(echo "$many_routes / $baseline" | bc -l)"

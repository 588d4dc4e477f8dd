#!/bin/bash
# Idle CPU of Corvane (cascade view, log view) beside an empty JUCE window, in one run.
#   bench/idle-cpu.sh [BUILD_DIR] [SECONDS] [ROUNDS]
# Each program starts with a fresh home folder, settles for 4 s, then its CPU time (user +
# system, from /proc) is read over SECONDS. Needs a display (DISPLAY); no MIDI is sent.
set -euo pipefail

build=${1:-build}
seconds=${2:-10}
rounds=${3:-3}
corvane=$(find "$(realpath "$build")" -path '*corvane_artefacts*' -name corvane -type f | head -1)
baseline=$(find "$(realpath "$build")" -name corvane_idle_baseline -type f | head -1)
[ -x "$corvane" ] && [ -x "$baseline" ] || { echo "build corvane and corvane_idle_baseline first" >&2; exit 1; }
hz=$(getconf CLK_TCK)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() # name program view
{
    local home="$work/$1"
    rm -rf "$home"
    mkdir -p "$home/.config/Corvane"
    [ "$3" = log ] && printf '<?xml version="1.0" encoding="UTF-8"?>\n\n<DisplayWindows viewMode="log"/>\n' > "$home/.config/Corvane/DisplayWindows.xml"
    (cd "$home" && HOME="$home" XDG_CONFIG_HOME="$home/.config" exec "$2" > /dev/null 2>&1) &
    local pid=$!
    sleep 4
    if ! kill -0 "$pid" 2> /dev/null; then
        echo "$1: the program ended at start (only one Corvane runs at a time: is another one open?)" >&2
        return 1
    fi
    local before after
    before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    sleep "$seconds"
    after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    kill "$pid"
    wait "$pid" 2> /dev/null || true
    awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" -v n="$1" 'BEGIN { printf "%-16s %5.2f%% of a core\n", n, 100 * t / hz / s }'
}

for round in $(seq 1 "$rounds"); do
    echo "round $round (${seconds} s each)"
    measure "empty-window" "$baseline" none
    measure "corvane-cascade" "$corvane" cascade
    measure "corvane-log" "$corvane" log
done

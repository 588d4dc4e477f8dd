#!/bin/bash
# What a crash costs the traffic log: corvane-replay plays 1,000 messages a second, is killed
# with SIGKILL after a few seconds, and the script prints how long before the kill the last line
# in the log arrived (its own time stamp against the moment of the kill) - the lines of that
# time are what the crash lost.
#   bench/crash-loss.sh [BUILD_DIR] [RUNS]
# Needs a display (DISPLAY); only one Corvane may run at a time.
set -euo pipefail

build=${1:-build}
runs=${2:-5}
replay=$(find "$(realpath "$build")" -path '*corvane-replay_artefacts*' -name corvane-replay -type f | head -1)
[ -x "$replay" ] || { echo "build corvane-replay first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk 'BEGIN { print "device \"Keys\" k1"; for (i = 0; i < 30000; ++i) printf "%d \"Keys\" 90 %02X 40\n", 500 + i, 36 + i % 48 }' > "$work/steady.txt"

for run in $(seq 1 "$runs"); do
    home="$work/home"
    rm -rf "$home"
    mkdir -p "$home/.config"
    (cd "$home" && HOME="$home" XDG_CONFIG_HOME="$home/.config" exec "$replay" "$work/steady.txt" > /dev/null 2>&1) &
    pid=$!
    sleep "$((3 + run % 3)).$((RANDOM % 1000))"
    killedAt=$(date +%s%3N)
    kill -9 "$pid"
    wait "$pid" 2> /dev/null || true

    log="$home/logs/MidiTraffic.log"
    [ -f "$log" ] || log=$(find "$home" -name MidiTraffic.log | head -1)
    last=$(tail -n 1 "$log" | cut -c1-23)
    lastMs=$(date -d "$last" +%s%3N)
    lines=$(($(wc -l < "$log") - 1))
    echo "run $run: $lines lines; the last arrived $((killedAt - lastMs)) ms before the kill"
done

#!/bin/bash
# A burst of messages (note-ons unless told) at one time stamp through corvane-replay, in the
# cascade view and in the log view, pair by pair in one run.
#   bench/burst.sh [BUILD_DIR] [MESSAGES] [PAIRS] [notes|decoded]
# "decoded" sends, from two devices, what the decoder reads: NRPNs (CC 99, 98, 6, 38), 14-bit
# volumes (CC 7, 39), a note and MTC quarter frames: 14 messages in 16 are parts of a meaning.
# Prints, for each pair, the replay tool's time from its first command to the last dispatch and
# the peak resident memory of each run, then the medians and the cascade/log ratio.
# Needs a display (DISPLAY); only one Corvane may run at a time.
set -euo pipefail

build=${1:-build}
messages=${2:-100000}
pairs=${3:-5}
kind=${4:-notes}
replay=$(find "$(realpath "$build")" -path '*corvane-replay_artefacts*' -name corvane-replay -type f | head -1)
[ -x "$replay" ] || { echo "build corvane-replay first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same messages in both scripts; the log script first switches to the log view.
if [ "$kind" = decoded ]; then
    awk -v n="$messages" 'BEGIN {
        split("B0 63 01,B0 62 23,B0 06 40,B0 26 00,B1 07 64,B1 27 05,90 3C 64,80 3C 00,F1 04,F1 10,F1 23,F1 30,F1 42,F1 50,F1 61,F1 72", m, ",")
        for (i = 0; i < n; ++i) printf "100 \"%s\" %s\n", (int(i / 16) % 2 ? "Pads" : "Keys"), m[i % 16 + 1] }' > "$work/notes.txt"
else
    awk -v n="$messages" 'BEGIN { for (i = 0; i < n; ++i) printf "100 \"Keys\" 90 %02X 40\n", 36 + i % 48 }' > "$work/notes.txt"
fi
cp "$work/notes.txt" "$work/cascade.txt"
{ echo "0 menu 101"; cat "$work/notes.txt"; } > "$work/log.txt"

run() # view -> "milliseconds peak-KiB"
{
    local home="$work/home-$1"
    rm -rf "$home"
    mkdir -p "$home/.config"
    local stats
    stats=$(cd "$home" && HOME="$home" XDG_CONFIG_HOME="$home/.config" CORVANE_REPLAY_STATS=1 \
                /usr/bin/time -f 'peak %M' "$replay" "$work/$1.txt" 2>&1 > /dev/null) \
        || { echo "$1: corvane-replay failed: $stats" >&2; return 1; }
    local ms peak
    ms=$(sed -n 's/.* commands in \([0-9]*\) ms.*/\1/p' <<< "$stats")
    peak=$(sed -n 's/^peak \([0-9]*\)$/\1/p' <<< "$stats")
    echo "$ms $peak"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: > "$work/cascade.ms"
: > "$work/log.ms"
echo "$messages messages, $pairs pairs"
for pair in $(seq 1 "$pairs"); do
    read -r cascadeMs cascadePeak <<< "$(run cascade)"
    read -r logMs logPeak <<< "$(run log)"
    echo "$cascadeMs" >> "$work/cascade.ms"
    echo "$logMs" >> "$work/log.ms"
    printf 'pair %d: cascade %5d ms (peak %d KiB)   log %5d ms (peak %d KiB)\n' \
        "$pair" "$cascadeMs" "$cascadePeak" "$logMs" "$logPeak"
done

cascadeMedian=$(median < "$work/cascade.ms")
logMedian=$(median < "$work/log.ms")
awk -v c="$cascadeMedian" -v l="$logMedian" \
    'BEGIN { printf "median: cascade %.0f ms, log %.0f ms, cascade/log %.2f\n", c, l, c / l }'

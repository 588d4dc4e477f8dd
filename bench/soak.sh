#!/bin/bash
# A long run compressed in time: a day's traffic (or HOURS of it) played through corvane-replay.
#   bench/soak.sh BUILD_DIR HOURS
# Traffic per simulated second: a 48 messages/s MIDI clock from "Clock Box", a note on and off
# twice a second from "Keys" (routed to display window "A"), four controllers a second from
# "Pads", and a SysEx a minute from "Pads". Every simulated hour it prints the resident memory,
# the size and number of the traffic logs and data files, and the lines across all logs
# against the messages sent by then; at the end the memory slope after warm-up, whether every
# file kept its limit, whether every message is in some log exactly once (by kind), and
# whether every data file is valid JSON.
# Environment: SOAK_SECONDS_PER_HOUR (real seconds per simulated hour, default 30),
# SOAK_LOG_MAX_BYTES, SOAK_LOG_KEEP (default 99, so that no line is rotated away and every
# one can be counted), SOAK_DATA_MAX_BYTES, SOAK_DATA_KEEP (settings.xml's limits).
# Needs a display (DISPLAY, or scripts/virtual-display.sh); only one Corvane per settings folder.
set -euo pipefail

build=${1:?usage: bench/soak.sh BUILD_DIR HOURS}
hours=${2:?usage: bench/soak.sh BUILD_DIR HOURS}
perHour=${SOAK_SECONDS_PER_HOUR:-30}
logMax=${SOAK_LOG_MAX_BYTES:-10485760}
logKeep=${SOAK_LOG_KEEP:-99}
dataMax=${SOAK_DATA_MAX_BYTES:-67108864}
dataKeep=${SOAK_DATA_KEEP:-3}

replay=$(find "$(realpath "$build")" -path '*corvane-replay_artefacts*' -name corvane-replay -type f | head -1)
[ -x "$replay" ] || { echo "build corvane-replay first" >&2; exit 1; }
work=$(mktemp -d)
home="$work/home"
mkdir -p "$home/.config/Corvane" "$home/run"
trap 'rm -rf "$work"' EXIT

cat > "$home/.config/Corvane/settings.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<CorvaneSettings enabledMidiDevices="" logMaxBytes="$logMax" logKeep="$logKeep" dataMaxBytes="$dataMax" dataKeep="$dataKeep"/>
XML

# The script: simulated seconds mapped onto real milliseconds; the counts of each kind go to
# a side file for the end check.
grid='"Midi Routing To Display Menu"'
{
    echo 'device "Clock Box" clock-1'
    echo 'device "Keys" keys-1'
    echo 'device "Pads" pads-1'
    echo "0 menu 3"
    echo "0 click $grid \"New Window\""
    echo "0 click $grid \"Keys -> A\""
    awk -v hours="$hours" -v perHour="$perHour" -v counts="$work/sent.txt" 'BEGIN {
        scale = perHour * 1000 / 3600   # real ms per simulated second
        start = 500                     # after the window commands
        for (s = 0; s < hours * 3600; ++s) {
            base = start + s * scale
            for (c = 0; c < 48; ++c) { printf "%d \"Clock Box\" F8\n", base + c * scale / 48; ++clock }
            for (n = 0; n < 2; ++n) {
                t = base + n * scale / 2; note = 48 + (s * 2 + n) % 24
                printf "%d \"Keys\" 90 %02X 64\n", t, note; printf "%d \"Keys\" 80 %02X 40\n", t + scale / 4, note; notes += 2
            }
            for (k = 0; k < 4; ++k) { printf "%d \"Pads\" B0 %02X %02X\n", base + k * scale / 4, 20 + k, (s + k) % 128; ++cc }
            if (s % 60 == 30) { printf "%d \"Pads\" F0 7E 7F 06 01 %02X %02X F7\n", base, s % 128, int(s / 128) % 128; ++sysex }
        }
        printf "%d close\n", start + hours * 3600 * scale + 3000
        printf "clock %d\nnotes %d\ncc %d\nsysex %d\ntotal %d\n", clock, notes, cc, sysex, clock + notes + cc + sysex > counts
    }' | sort -s -n -k1,1
} > "$work/soak.txt"

perHourMessages=$(( (48 + 4 + 4) * 3600 + 60 ))
echo "soak: $hours simulated hours, $perHour s each; $(awk '/total/ { print $2 }' "$work/sent.txt") messages; log $logMax bytes x $((logKeep + 1)) files, data $dataMax bytes x $((dataKeep + 1)) files"

# Without the replay statistics: their latency samples would be counted as Corvane's memory.
(cd "$home/run" && HOME="$home" XDG_CONFIG_HOME="$home/.config" exec "$replay" "$work/soak.txt" > "$work/replay.out" 2> "$work/replay.err") &
pid=$!

logs() { ls "$home/run"/MidiTraffic*.log 2>/dev/null || true; }
datas() { ls "$home/.config/Corvane"/MidiData*.json 2>/dev/null | grep -v 'damaged\|foreign' || true; }
lineCount() { local f; f=$(logs); if [ -n "$f" ]; then awk '!/^=== Corvane Log Started/ { n++ } END { print n + 0 }' $f; else echo 0; fi; }
sizes() { local f; f=$("$1"); [ -n "$f" ] && stat -c %s $f | sort -n | tr '\n' ' ' || true; }

# Playing starts when the first line reaches the log (the script is read and the window built).
while kill -0 "$pid" 2>/dev/null && [ "$(lineCount)" -eq 0 ]; do sleep 0.2; done
t0=$(date +%s.%N)
: > "$work/rss.txt"
for h in $(seq 1 "$hours"); do
    target=$(awk -v t0="$t0" -v h="$h" -v p="$perHour" 'BEGIN { printf "%.3f", t0 + h * p }')
    while kill -0 "$pid" 2>/dev/null && awk -v now="$(date +%s.%N)" -v t="$target" 'BEGIN { exit !(now < t) }'; do sleep 0.2; done
    kill -0 "$pid" 2>/dev/null || break
    rss=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
    echo "$h $rss" >> "$work/rss.txt"
    printf 'hour %3d: rss %7d KiB | logs %2d: %s| data %d: %s| lines %d of %d sent\n' "$h" "$rss" \
        "$(logs | wc -l)" "$(sizes logs)" "$(datas | wc -l)" "$(sizes datas)" "$(lineCount)" "$((h * perHourMessages))"
done

status=0
wait "$pid" || status=$?
echo "replay exit status $status"
{ grep -v '^$' "$work/replay.err" || true; } | tail -5

# Memory after warm-up: least-squares slope. Warm-up lasts until the capture is full (its last
# 1,000,000 messages, about five simulated hours), and at least a quarter of the hours.
awk -v hours="$hours" -v perHour="$perHourMessages" 'BEGIN { skip = int(hours / 4); full = int((1000000 + perHour - 1) / perHour); if (skip < full) skip = full; if (skip < 1) skip = 1 }
    $1 > skip { n++; sx += $1; sy += $2; sxx += $1 * $1; sxy += $1 * $2; first = first ? first : $2; last = $2 }
    END { if (n < 2) { print "memory: too few samples after warm-up"; exit }
          slope = (n * sxy - sx * sy) / (n * sxx - sx * sx)
          printf "memory after hour %d: %d -> %d KiB, slope %.1f KiB per simulated hour\n", skip, first, last, slope }' "$work/rss.txt"

# Limits.
over=0
for f in $(logs); do [ "$(stat -c %s "$f")" -le "$logMax" ] || { echo "over its limit: $f"; over=1; }; done
for f in $(datas); do [ "$(stat -c %s "$f")" -le "$dataMax" ] || { echo "over its limit: $f"; over=1; }; done
[ "$(logs | wc -l)" -le $((logKeep + 1)) ] || { echo "too many logs"; over=1; }
[ "$(datas | wc -l)" -le $((dataKeep + 1)) ] || { echo "too many data files"; over=1; }
echo "files within their limits: $([ $over -eq 0 ] && echo yes || echo NO)"

# Every message in some log exactly once, by kind; every line whole.
all=$(logs)
count() { cat $all | grep -c "$1" || true; }
bad=$(cat $all | grep -v '^=== Corvane Log Started: ' | grep -cvE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3} .* \(Channel: [0-9]+\)$' || true)
read -r _ sentClock < <(grep clock "$work/sent.txt"); read -r _ sentNotes < <(grep notes "$work/sent.txt")
read -r _ sentCc < <(grep '^cc' "$work/sent.txt"); read -r _ sentSysex < <(grep sysex "$work/sent.txt")
printf 'log lines: clock %d/%d, notes %d/%d, controllers %d/%d, SysEx %d/%d, malformed %d\n' \
    "$(count ' MIDI Clock')" "$sentClock" "$(count ' Note O')" "$sentNotes" "$(count ' CC ')" "$sentCc" "$(count ' SysEx Message')" "$sentSysex" "$bad"
if [ "$(logs | wc -l)" -eq $((logKeep + 1)) ] && [ "$(lineCount)" -lt "$(awk '/total/ { print $2 }' "$work/sent.txt")" ]; then
    echo "(the oldest lines were rotated away: $((logKeep + 1)) files of $logMax bytes do not hold the whole run; SOAK_LOG_KEEP=99 keeps them all)"
fi

# Every data file a sequence of complete JSON documents.
python3 - $(datas) <<'PY'
import json, sys
ok = True
for name in sys.argv[1:]:
    text = open(name, encoding="utf-8").read()
    decoder, i, docs, events = json.JSONDecoder(), 0, 0, 0
    try:
        while True:
            while i < len(text) and text[i].isspace():
                i += 1
            if i == len(text):
                break
            doc, i = decoder.raw_decode(text, i)
            docs += 1
            events += len(doc["midi_events"])
        print(f"{name.split('/')[-1]}: valid JSON, {docs} document(s), {events} events")
    except Exception as e:
        ok = False
        print(f"{name.split('/')[-1]}: NOT valid JSON: {e}")
print("every data file valid JSON:", "yes" if ok else "NO")
PY

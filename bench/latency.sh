#!/bin/bash
# Input-to-screen latency of each view, measured in the running program: corvane-replay feeds
# the messages through the intake a device uses, and each view times every event from its
# arrival (stamped on the input thread) to the end of the paint that shows it.
#   bench/latency.sh [BUILD_DIR] [RUNS]
# Scenarios: "steady" plays 1,000 messages a second for 10 s, "burst" 20,000 messages at once.
# Views: "cascade" (the main window's cascade), "log" (the main window's log list, which reads
# the traffic log), "window" (a display window the device is routed to). One line each:
#   cascade steady p50=3.1 p95=12.4 p99=15.0 max=19.8 ms refresh=10.0 ms
# With RUNS > 1 each pair is played that many times and every run printed.
# Needs a display (DISPLAY); only one Corvane may run at a time.
set -euo pipefail

build=${1:-build}
runs=${2:-1}
replay=$(find "$(realpath "$build")" -path '*corvane-replay_artefacts*' -name corvane-replay -type f | head -1)
[ -x "$replay" ] || { echo "build corvane-replay first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Traffic starts after half a second, once the window is on screen; notes and controllers.
awk 'BEGIN { for (i = 0; i < 10000; ++i) {
         t = 500 + i
         if (i % 4 == 3) printf "%d \"Keys\" B0 01 %02X\n", t, i % 128
         else printf "%d \"Keys\" %s %02X 40\n", t, (i % 2 ? "80" : "90"), 36 + i % 48 } }' > "$work/steady.msgs"
awk 'BEGIN { for (i = 0; i < 20000; ++i) printf "500 \"Keys\" 90 %02X 40\n", 36 + i % 48 }' > "$work/burst.msgs"

script() # view scenario
{
    echo 'device "Keys" k1'
    case "$1" in
        cascade) ;;
        log) echo "0 menu 101" ;;
        window) echo "0 menu 3"
                echo '10 click "Midi Routing To Display Menu" "New Window"'
                echo '20 click "Midi Routing To Display Menu" "Keys -> A"' ;;
    esac
    cat "$work/$2.msgs"
}

for scenario in steady burst; do
    for view in cascade log window; do
        for run in $(seq 1 "$runs"); do
            home="$work/home"
            rm -rf "$home"
            mkdir -p "$home/.config"
            script "$view" "$scenario" > "$work/script.txt"
            stats=$(cd "$home" && HOME="$home" XDG_CONFIG_HOME="$home/.config" CORVANE_REPLAY_STATS=1 \
                        "$replay" "$work/script.txt" 2>&1 > /dev/null) \
                || { echo "$view $scenario: corvane-replay failed: $stats" >&2; exit 1; }
            figures=$(sed -n "s/^corvane-replay: latency $view \(.*\) (\([0-9]*\) events)\$/\1 events=\2/p" <<< "$stats")
            echo "$view $scenario ${figures:-no events}"
        done
    done
done

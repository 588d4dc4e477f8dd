#!/usr/bin/env bash
# Rebuilds the README's screenshots in docs/screenshots/ with the replay tool: it plays
# docs/screenshots.txt into Corvane's real windows (on a virtual display when none is set).
# It runs in a folder of its own under build/, with its own settings folder, so that nothing
# of the user's is read or written.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target corvane-replay
replay=$(find "$root/build/tools" -type f -name corvane-replay -perm -u+x | head -n 1)

source scripts/virtual-display.sh

run=$root/build/screenshots-run
rm -rf "$run"
mkdir -p "$run/home"
cd "$run"
HOME="$run/home" XDG_CONFIG_HOME="$run/home/.config" "$replay" "$root/docs/screenshots.txt"

cp screenshots/*.png "$root/docs/screenshots/"
ls -l "$root/docs/screenshots/"

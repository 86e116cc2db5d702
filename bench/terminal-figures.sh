#!/usr/bin/env bash
# Prints what drawing mode 13h in a terminal costs on this machine: the time to convert
# a frame and its bytes for each protocol and terminal size, and a spinning demo's speed
# with its picture drawn in a tmux pane (80x25) against headless, for each protocol
# (tmux does not show sixel or kitty images, but takes their bytes: the demo's side of
# the cost is the same).
# Usage: bench/terminal-figures.sh [BUILD_FOLDER]   (default: build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."

buildFolder=${1:-build-bench}
bash tools/install-packages.sh test
cmake -S . -B "$buildFolder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPCSIM_BENCHMARKS=ON -DPCSIM_TESTS=OFF >/dev/null
cmake --build "$buildFolder" --target terminal_figures >/dev/null
figures=$(realpath "$buildFolder/bench/terminal_figures")
"$figures" convert

folder=$(mktemp -d)
trap 'tmux -L terminal-figures kill-server 2>/dev/null || true; rm -rf "$folder"' EXIT
for graphics in symbols 256 sixel kitty; do
  rm -f "$folder/result"
  tmux -L terminal-figures -f /dev/null new-session -d -x 80 -y 25 \
    "env -u DISPLAY -u WAYLAND_DISPLAY PCSIM_DISPLAY=terminal PCSIM_TERMINAL_GRAPHICS=$graphics \
     '$figures' spin '$folder/result' 2> '$folder/errors'"
  for _ in $(seq 1 100); do
    [[ -s "$folder/result" ]] && break
    sleep 0.1
  done
  if [[ -s "$folder/result" ]]; then cat "$folder/result"; else echo "$graphics: no result"; cat "$folder/errors"; fi
  tmux -L terminal-figures kill-server 2>/dev/null || true
  sleep 0.2
done

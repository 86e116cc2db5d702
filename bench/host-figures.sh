#!/usr/bin/env bash
# Prints what the window host costs on this machine: an SDL event pump, presentation at
# the display's rate, delayMs's overshoot and its CPU, a wait for a key, and a spinning
# demo's speed in the window against headless. On a desktop it uses the real display;
# without one it starts a virtual display with xvfb-run.
# Usage: bench/host-figures.sh [BUILD_FOLDER]   (default: build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."

buildFolder=${1:-build-bench}
bash tools/install-packages.sh test
cmake -S . -B "$buildFolder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPCSIM_BENCHMARKS=ON -DPCSIM_TESTS=OFF >/dev/null
cmake --build "$buildFolder" --target host_figures >/dev/null
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  "$buildFolder/bench/host_figures" </dev/null
else
  xvfb-run -a -s "-screen 0 1280x1024x24" "$buildFolder/bench/host_figures" </dev/null
fi

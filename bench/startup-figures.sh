#!/usr/bin/env bash
# Prints how long a headless demo run takes as a whole process (figure, to its exit
# snapshot) against a hello-world C++ program, both built as Release, started turn
# about, the fastest and the median of each.
# Usage: bench/startup-figures.sh [BUILD_FOLDER] [RUNS]   (default: build-bench, 200)
set -euo pipefail
cd "$(dirname "$0")/.."

buildFolder=${1:-build-bench}
runs=${2:-200}
bash tools/install-packages.sh test
cmake -S . -B "$buildFolder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPCSIM_BENCHMARKS=ON -DPCSIM_TESTS=OFF >/dev/null
cmake --build "$buildFolder" --target figure hello_world startup_figures >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'wait 1ms\nkey x\n' > "$work/figure.script"
"$buildFolder/bench/startup_figures" "$runs" "$buildFolder/bench/hello_world" "$buildFolder/bin/figure" \
  "$work/figure.script" "$work"

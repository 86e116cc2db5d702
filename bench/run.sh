#!/usr/bin/env bash
# Builds the benchmarks in a Release build and prints one table: every hot path against
# its bare loop, measured in the same run, with the ratio and its target.
# Usage: bench/run.sh [BUILD_FOLDER] [Google Benchmark flags...]   (default: build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."

buildFolder=build-bench
if [[ $# -gt 0 && $1 != -* ]]; then
  buildFolder=$1
  shift
fi

bash tools/install-packages.sh test
cmake -S . -B "$buildFolder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPCSIM_BENCHMARKS=ON -DPCSIM_TESTS=OFF >/dev/null
cmake --build "$buildFolder" --target pcsim_bench >/dev/null
# No keys from the terminal: the delay benchmark runs the interactive host.
"$buildFolder/bench/pcsim_bench" "$@" </dev/null

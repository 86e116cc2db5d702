#!/usr/bin/env bash
# Installs what is missing, builds the demos and runs one: run-demo.sh NAME [ARGUMENTS]
set -euo pipefail
cd "$(dirname "$0")/.."

demos="ball clipball figure joymon joypots joysketch joysnap palette portbits primdirect primitives"
if [[ $# -lt 1 || " $demos " != *" $1 "* ]]; then
  echo "usage: $0 NAME [ARGUMENTS]   with NAME one of: $demos" >&2
  exit 2
fi

bash tools/install-packages.sh run
cmake -S . -B build -G Ninja -DPCSIM_TESTS=OFF >/dev/null
cmake --build build
exec build/bin/"$@"

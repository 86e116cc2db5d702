#!/usr/bin/env bash
# Installs what is missing, builds the demos and runs one: run-demo.sh NAME [ARGUMENTS]
# The demos are the ones the build lists in build/demos.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-packages.sh run
# A new build folder builds the demos alone; one made before (by hand, by the guide, by
# run-tests.sh) keeps its generator and its options.
if [[ -f build/CMakeCache.txt ]]; then
  cmake -S . -B build >/dev/null
else
  cmake -S . -B build -G Ninja -DPCSIM_TESTS=OFF >/dev/null
fi
read -r -a demos < build/demos.txt
if [[ $# -lt 1 || " ${demos[*]} " != *" $1 "* ]]; then
  echo "usage: $0 NAME [ARGUMENTS]   with NAME one of: ${demos[*]}" >&2
  exit 2
fi
cmake --build build --target "$1"
exec build/bin/"$@"

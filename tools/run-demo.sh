#!/usr/bin/env bash
# Installs what is missing, builds the demos and runs one: run-demo.sh NAME [ARGUMENTS]
# The demos are the ones the build lists in build/demos.txt. The demo runs in the
# caller's current folder, where its screenshots and recordings go.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/tools/install-packages.sh" run
# A new build folder builds the demos alone; one made before (by hand, by the guide, by
# run-tests.sh) keeps its generator and its options.
if [[ -f "$root/build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$root/build" >/dev/null
else
  cmake -S "$root" -B "$root/build" -G Ninja -DPCSIM_TESTS=OFF >/dev/null
fi
read -r -a demos < "$root/build/demos.txt"
if [[ $# -lt 1 ]]; then
  echo "usage: $0 NAME [ARGUMENTS]   with NAME one of: ${demos[*]}" >&2
  exit 2
fi
if [[ " ${demos[*]} " != *" $1 "* ]]; then
  echo "$0: unknown demo $1; the demos are: ${demos[*]}" >&2
  exit 2
fi
cmake --build "$root/build" --target "$1"
exec "$root/build/bin/$1" "${@:2}"

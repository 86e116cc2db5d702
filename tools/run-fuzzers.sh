#!/usr/bin/env bash
# Builds the fuzz targets as libFuzzer programs (clang, with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time, starting from its
# committed corpus in fuzz/corpus/NAME. Any crash, sanitizer report, broken check,
# hang of over 30 s or leak fails the run; the input that caused it is kept in
# build-fuzz/artifacts/.
#
# Usage: tools/run-fuzzers.sh [SECONDS_EACH] [TARGET...]   (default: 30 s, every target)
# New inputs found are kept in build-fuzz/found/NAME; to add those that reach new code
# to the committed corpus:
#   build-fuzz/fuzz/fuzz_NAME -merge=1 -use_counters=0 fuzz/corpus/NAME build-fuzz/found/NAME
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=(script sprite console terminalkeys terminalinput modulefile livereplay)

bash tools/install-packages.sh test
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -D_GLIBCXX_ASSERTIONS"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPCSIM_LTO=OFF \
  -DPCSIM_FUZZ=ON -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-fuzz --target "${targets[@]/#/fuzz_}"

mkdir -p build-fuzz/artifacts
for target in "${targets[@]}"; do
  found=build-fuzz/found/$target
  mkdir -p "$found"
  echo "fuzz_$target: $seconds s"
  # The first folder takes the new inputs; the committed corpus is only read.
  log=build-fuzz/artifacts/$target.log
  status=0
  build-fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/artifacts/"$target"- "$found" fuzz/corpus/"$target" >"$log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::new_units_added|Done )' "$log" || true
  if [[ $status -ne 0 ]]; then
    tail -n 40 "$log"
    echo "fuzz_$target failed (status $status); its input is in build-fuzz/artifacts/"
    exit 1
  fi
done

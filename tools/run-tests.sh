#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in a normal
# build; then the browser build in chromium and
# firefox-esr; once in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, where any report fails the run; then the fuzz targets for
# 30 s each (PCSIM_FUZZ_SECONDS).
#
# --quick runs only the normal build's tests that need no X server, terminal or valgrind
# (every test but those labelled live), and none of the later stages.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-packages.sh test
jobs=$(nproc)

# A build folder made before (by hand, by the guide) keeps its generator.
generator=(-G Ninja)
[[ -f build/CMakeCache.txt ]] && generator=()
cmake -S . -B build "${generator[@]}" -DPCSIM_TESTS=ON >/dev/null
cmake --build build

if [[ "${1:-}" == --quick ]]; then
  ctest --test-dir build --output-on-failure -j "$jobs" --label-exclude live
  exit 0
fi
ctest --test-dir build --output-on-failure -j "$jobs"

# The browser build, and its tests in chromium and firefox-esr.
bash tools/run-browser-tests.sh

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-sanitize -G Ninja -DPCSIM_TESTS=ON -DPCSIM_LTO=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
cmake --build build-sanitize
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=86 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# The fuzz targets as libFuzzer programs, each for a bounded time.
bash tools/run-fuzzers.sh "${PCSIM_FUZZ_SECONDS:-30}"

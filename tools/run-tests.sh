#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in a normal
# build; then the browser build in chromium and
# firefox-esr; once in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, where any report fails the run; then the fuzz targets for
# 30 s each (PCSIM_FUZZ_SECONDS).
#
# --quick runs only the normal build's tests that need no X server, terminal or valgrind
# (every test but those labelled live), and none of the later stages.
#
# The builds treat warnings as errors (PCSIM_WERROR=OFF builds without, as for a newer
# compiler's new warnings). A stage of tests that leaves a process running fails, with
# the processes listed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-packages.sh test
jobs=$(nproc)
export PCSIM_WERROR=${PCSIM_WERROR:-ON}

# Runs a stage of tests with a variable in its environment that only the stage's own
# processes inherit: tmux and screen sessions, X servers and browsers that a test
# started carry it too, though they leave the stage's session and are no child of it.
# Once the stage has ended, such processes have 10 s to end; those that still run are
# listed and killed, and the stage fails.
stages=0
marked_processes() {  # marked_processes MARKER: their process ids, one a line
  grep -lsxzF "$1" /proc/[0-9]*/environ | cut -d/ -f3 || true
}
run_stage() {  # run_stage COMMAND...
  local marker="PCSIM_TEST_STAGE=$$.$((++stages))" status=0 left deadline
  env "$marker" "$@" || status=$?
  deadline=$((SECONDS + 10))
  while left=$(marked_processes "$marker") && [[ -n $left ]] && ((SECONDS < deadline)); do
    sleep 0.1
  done
  if [[ -n $left ]]; then
    echo "run-tests.sh: $* left processes running:" >&2
    ps -o pid,ppid,etime,args -p "${left//$'\n'/,}" >&2 || true
    kill -KILL $left 2>/dev/null || true
    return 1
  fi
  return "$status"
}

# A build folder made before (by hand, by the guide) keeps its generator.
generator=(-G Ninja)
[[ -f build/CMakeCache.txt ]] && generator=()
cmake -S . -B build "${generator[@]}" -DPCSIM_TESTS=ON -DPCSIM_WERROR="$PCSIM_WERROR" >/dev/null
cmake --build build

if [[ "${1:-}" == --quick ]]; then
  run_stage ctest --test-dir build --output-on-failure -j "$jobs" --label-exclude live
  exit 0
fi
run_stage ctest --test-dir build --output-on-failure -j "$jobs"

# The browser build, and its tests in chromium and firefox-esr.
run_stage bash tools/run-browser-tests.sh

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-sanitize -G Ninja -DPCSIM_TESTS=ON -DPCSIM_LTO=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DPCSIM_WERROR="$PCSIM_WERROR" >/dev/null
cmake --build build-sanitize
run_stage env ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=86 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# The fuzz targets as libFuzzer programs, each for a bounded time.
bash tools/run-fuzzers.sh "${PCSIM_FUZZ_SECONDS:-30}"

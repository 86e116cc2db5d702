#!/usr/bin/env bash
# Prints the browser build's figures against its targets (bench/web-figures.mjs): the
# site built by tools/build-web.sh, the native demos for comparison in a Release build,
# in chromium and firefox-esr (BROWSERS=chromium or firefox for one). PCSIM_OLD_SITE=FOLDER
# compares the site of an older build (an older checkout's build-web/site): its first
# pictures, timed in turn with this site's, and its size.
# Usage: bench/web-figures.sh [BUILD_FOLDER]   (default: build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."

buildFolder=${1:-build-bench}
bash tools/install-packages.sh test
cmake -S . -B "$buildFolder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPCSIM_TESTS=OFF >/dev/null
cmake --build "$buildFolder" >/dev/null
bash tools/build-web.sh >/dev/null
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix tests/web --ignore-scripts --no-audit --no-fund --loglevel=error
PCSIM_BIN_DIR="$buildFolder/bin" node bench/web-figures.mjs

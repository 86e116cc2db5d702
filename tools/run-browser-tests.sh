#!/usr/bin/env bash
# The browser tests: builds the site (tools/build-web.sh), installs the test packages
# pinned in tests/web/package-lock.json (npm ci without install scripts; playwright-core
# never downloads a browser) and runs tests/web/*.test.mjs with node's test runner in
# Debian's chromium, against the site served on 127.0.0.1. The tests compare with
# scripted headless runs of the native demos in build/bin (or PCSIM_BIN_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/build-web.sh
npm ci --prefix tests/web --ignore-scripts --no-audit --no-fund --loglevel=error
# One test file at a time, so that the timed ones have the machine to themselves.
node --test --test-concurrency=1 tests/web/

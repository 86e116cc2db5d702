#!/usr/bin/env bash
# The browser tests: builds the site (tools/build-web.sh), installs the test packages
# pinned in tests/web/package-lock.json (npm ci without install scripts; puppeteer-core
# never downloads a browser) and runs tests/web/*.test.mjs with node's test runner in
# Debian's chromium and then in Debian's firefox-esr (WebDriver BiDi), each against the
# site served on 127.0.0.1 on a free port. The tests compare with scripted headless runs
# of the native demos in build/bin (or PCSIM_BIN_DIR).
# PCSIM_WERROR=ON makes warnings errors in the browser build, as tools/run-tests.sh sets.
# Usage: run-browser-tests.sh [chromium|firefox]...   (default: both)
set -euo pipefail
cd "$(dirname "$0")/.."

browsers=("$@")
[[ ${#browsers[@]} -eq 0 ]] && browsers=(chromium firefox)
bash tools/build-web.sh >/dev/null
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix tests/web --ignore-scripts --no-audit --no-fund --loglevel=error
for browser in "${browsers[@]}"; do
  echo "The browser tests in $browser:"
  # One test file at a time, so that the timed ones have the machine to themselves.
  PCSIM_BROWSER=$browser node --test --test-concurrency=1 tests/web/
done

#!/usr/bin/env bash
# Installs what is missing, builds the demos for the browser (WebAssembly, with Debian's
# emscripten) in build-web/ and writes the static site build-web/site/: index.html, a
# gallery of the demos, and NAME.html for each, where it runs at once.
# PCSIM_WERROR=ON makes warnings errors, as tools/run-tests.sh builds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-packages.sh web
# Debian's emscripten finds its JavaScript modules (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DPCSIM_WERROR="${PCSIM_WERROR:-OFF}" >/dev/null
cmake --build build-web
rm -rf build-web/site
bash tools/site-python.sh web/make-site.py build-web docs/screenshots build-web/site
echo "The site is in build-web/site. Serve it with"
echo "  python3 -m http.server --bind 127.0.0.1 -d build-web/site"
echo "and open http://127.0.0.1:8000/"

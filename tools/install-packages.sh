#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, if any is missing.
# Usage: install-packages.sh [run|test|web]   (test adds the tools of the tests and
# the browser build; web is only the browser build)
set -euo pipefail

choice=${1:-run}
packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libchafa-dev libsixel-dev)
# The browser build's compiler and the browsers of its tests. They are installed in an
# apt-get call of their own, asking for nothing else: Debian's nodejs and npm conflict
# with a Node.js installed otherwise, which satisfies emscripten as it is.
browser=()
case "$choice" in
  run) ;;
  test)
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev valgrind xvfb xauth libx11-dev libxtst-dev libxfixes-dev tmux screen xterm kitty xdotool openbox chafa fonts-dejavu-core libgif-dev gifsicle python3-pygments python3-markdown)
    browser=(emscripten chromium firefox-esr)
    ;;
  web)
    packages=(cmake ninja-build python3 python3-pygments python3-markdown)
    browser=(emscripten)
    ;;
  *)
    echo "usage: $0 [run|test|web]" >&2
    exit 2
    ;;
esac

missingOf() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || echo "$package"
  done
}
mapfile -t missing < <(missingOf "${packages[@]}")
mapfile -t missingBrowser < <(missingOf "${browser[@]}")
# The browser tests run on npm; Debian's npm only where the machine has none of its own.
if [[ "$choice" == test ]] && ! command -v npm >/dev/null; then missing+=(npm); fi
[[ ${#missing[@]} -eq 0 && ${#missingBrowser[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
"${sudo[@]}" apt-get update -qq
for group in missing missingBrowser; do
  declare -n list=$group
  [[ ${#list[@]} -eq 0 ]] && continue
  echo "Installing the missing Debian packages: ${list[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${list[@]}" >/dev/null
done

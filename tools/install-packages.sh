#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, if any is missing.
# Usage: install-packages.sh [run|test]   (test adds the tools of the tests)
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libcgif-dev)
if [[ "${1:-run}" == test ]]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev valgrind xvfb xauth libx11-dev tmux libgif-dev)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing the missing Debian packages: ${missing[*]}"
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

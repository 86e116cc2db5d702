#!/usr/bin/env bash
# Runs the Python script and arguments given with the first python3 on the PATH that
# has the modules the site's pages are made with: Pygments and Python-Markdown (Debian's
# python3-pygments and python3-markdown, which tools/install-packages.sh installs). A
# python3 that comes first on the PATH without them (a pyenv's, a virtual environment's)
# is passed over; when none has them, the first one runs and web/make-site.py says which
# package is missing.
# Usage: site-python.sh SCRIPT [ARGUMENT...]
set -euo pipefail

mapfile -t pythons < <(type -ap python3)
for python in "${pythons[@]}"; do
  if "$python" -c 'import pygments, markdown' 2>/dev/null; then
    exec "$python" "$@"
  fi
done
exec python3 "$@"

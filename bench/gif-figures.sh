#!/usr/bin/env bash
# Prints the size of the GIFs that recordings make against what `gifsicle -O3` makes of
# the same frames (the best of the usual lossless optimisers), and checks that
# gifsicle's frames and ours are the same pictures: ball and palette recorded headless
# at 320x200 and at 640x480 (the hotkey's size), and the README's animations in
# docs/screenshots. Needs a build in build/ (or in the folder that BUILD_DIR names).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-packages.sh test
bin=${BUILD_DIR:-build}/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

record() {  # record NAME DEMO SCRIPT: the script records NAME.gif
  printf '%b' "$3" > "$work/$1.script"
  PCSIM_SCRIPT="$work/$1.script" PCSIM_OUT="$work" "$bin/$2" >/dev/null 2>&1 || true
}
record ball-320x200 ball 'wait 1ms\nkey a\nrecord ball-320x200\nwait 3s\nstop\nkey x\n'
record ball-640x480 ball 'wait 1ms\nkey a\nrecord ball-640x480 640x480\nwait 3s\nstop\nkey x\n'
record palette-320x200 palette 'wait 1ms\nrecord palette-320x200\nwait 500ms\nkey a\nwait 3s\nstop\nkey x\n'
record palette-640x480 palette 'wait 1ms\nrecord palette-640x480 640x480\nwait 500ms\nkey a\nwait 3s\nstop\nkey x\n'
for gif in docs/screenshots/*.gif; do cp "$gif" "$work/readme-$(basename "$gif")"; done

printf '%-26s %12s %14s %7s\n' GIF "ours (bytes)" "gifsicle -O3" ratio
for gif in "$work"/*.gif; do
  name=$(basename "$gif" .gif)
  gifsicle -O3 "$gif" -o "$work/$name.O3"
  ours=$(stat -c %s "$gif")
  theirs=$(stat -c %s "$work/$name.O3")
  # The same frames: gifsicle compares every frame's picture.
  same=""
  gifdiff "$gif" "$work/$name.O3" >/dev/null 2>&1 || same="  (frames differ)"
  printf '%-26s %12d %14d %7.3f%s\n' "$name" "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')" "$same"
done

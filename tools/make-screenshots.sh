#!/usr/bin/env bash
# Makes the README's pictures and the browser gallery's: each demo run headless from a
# short script, its snapshot copied to docs/screenshots/NAME.png. Needs a build in build/ (or in the
# folder that BUILD_DIR names).
set -euo pipefail
cd "$(dirname "$0")/.."

out=docs/screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

shoot() {  # shoot NAME DEMO SCRIPT [SNAPSHOT], the snapshot NAME unless named
  printf '%b' "$3" > "$work/$1.script"
  PCSIM_SCRIPT="$work/$1.script" PCSIM_OUT="$work" "${BUILD_DIR:-build}/bin/$2" >/dev/null 2>&1 || true
  cp "$work/${4:-$1}.png" "$out/$1.png"
  echo "$out/$1.png"
}

shoot figure figure 'wait 1ms\nsnap figure\nkey x\n'
shoot primdirect-pixels primdirect 'wait 20ms\nsnap primdirect-pixels\nkey a\nkey b\nkey c\n'
shoot primitives-lines primitives 'key a\nwait 1ms\nkey b\nwait 1ms\nsnap primitives-lines\nkey c\n'
shoot primitives-circles primitives 'wait 1ms\nkey a\nwait 1ms\nkey b\nwait 1ms\nsnap primitives-circles\nkey c\n'
shoot ball ball 'wait 1ms\nkey a\nwait 500ms\nsnap ball\nkey x\n'
shoot clipball clipball 'wait 1ms\nkey a\nwait 1200ms\nsnap clipball\nkey x\n'
shoot palette palette 'wait 1ms\nkey a\nwait 350ms\nsnap palette\nkey x\n'
# A spiral traced with the stick, button 1 pressed now and then to step the colour.
spiral=$(awk 'BEGIN { for (i = 0; i < 3000; i++) { a = i / 60; r = 0.03 + i / 7500;
  printf "stick A %.4f %.4f\\nwait 20us\\n", 0.5 + r * cos(a), 0.5 + r * sin(a);
  if (i % 400 == 0) printf "press A1\\nwait 20us\\nrelease A1\\n" } }')
shoot joysketch joysketch "${spiral}snap joysketch\nkey x\n"
# The text demos, with both sticks attached and a button held.
sticks='stick A 0.3 0.7\nstick B 0.5 0.5\npress A1\n'
shoot joymon joymon "${sticks}wait 1ms\nsnap joymon\nkey x\n"
shoot portbits portbits "${sticks}wait 1ms\nsnap portbits\nkey x\n"
# These two report and end: their picture is the snapshot at the end.
shoot joysnap joysnap "${sticks}portfired\n" exit
shoot joypots joypots "${sticks}" exit

#!/usr/bin/env bash
# Makes the README's pictures and the browser gallery's: each demo run headless from a
# short script, its snapshot copied to docs/screenshots/NAME.png; and the README's
# animations, each demo recorded from a script of its own into docs/screenshots/NAME.gif.
#
#   bash tools/make-screenshots.sh [NAME...]
#
# With no names it makes every demo's pictures; with names, only those demos' (figure:
# figure.png and figure.gif; primdirect and primitives make a picture of a phase or two).
# Needs a build in build/ (or in the folder that BUILD_DIR names); SCREENSHOT_DIR names
# another folder for the pictures than docs/screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
out=${SCREENSHOT_DIR:-docs/screenshots}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # run NAME DEMO SCRIPT FILE: the demo run from the script must write FILE
  printf '%b' "$3" > "$work/$1.script"
  PCSIM_SCRIPT="$work/$1.script" PCSIM_OUT="$work" "$build/bin/$2" >/dev/null 2>"$work/$1.errors" || true
  if [[ ! -f "$work/$4" ]]; then
    echo "make-screenshots.sh: $2 wrote no $4; it said: $(tr '\n' ' ' < "$work/$1.errors")" >&2
    exit 1
  fi
}

shoot() {  # shoot NAME DEMO SCRIPT [SNAPSHOT], the snapshot NAME unless named
  run "$1" "$2" "$3" "${4:-$1}.png"
  cp "$work/${4:-$1}.png" "$out/$1.png"
  echo "$out/$1.png"
}

record() {  # record NAME DEMO SCRIPT: the script records NAME.gif
  run "$1" "$2" "$3" "$1.gif"
  cp "$work/$1.gif" "$out/$1.gif"
  echo "$out/$1.gif $(stat -c %s "$out/$1.gif") bytes"
}

# The animations are at 4:3, as the window shows them: graphics at 320x240, text at
# 640x480.

pictures_figure() {
  shoot figure figure 'wait 1ms\nsnap figure\nkey x\n'
  record figure figure 'wait 1ms\nrecord figure 320x240\nwait 1s\nstop\nkey x\n'
}

# primdirect and primitives cover the screen with new pixels, lines and circles faster
# than a GIF can show (every frame about 70 KB), so each of their phases is one frame
# of 2 s, from the first pixels on.
phases='wait 2s\nkey a\nwait 2s\nkey b\nwait 2s\nstop\nkey c\n'

pictures_primdirect() {
  shoot primdirect-pixels primdirect 'wait 20ms\nsnap primdirect-pixels\nkey a\nkey b\nkey c\n'
  record primdirect primdirect "wait 100ms\nrecord primdirect 320x240 2s\n${phases}"
}

pictures_primitives() {
  shoot primitives-lines primitives 'key a\nwait 1ms\nkey b\nwait 1ms\nsnap primitives-lines\nkey c\n'
  shoot primitives-circles primitives 'wait 1ms\nkey a\nwait 1ms\nkey b\nwait 1ms\nsnap primitives-circles\nkey c\n'
  record primitives primitives "wait 100ms\nrecord primitives 320x240 2s\n${phases}"
}

pictures_ball() {
  shoot ball ball 'wait 1ms\nkey a\nwait 500ms\nsnap ball\nkey x\n'
  record ball ball 'wait 1ms\nkey a\nrecord ball 320x240\nwait 3s\nstop\nkey x\n'
}

pictures_clipball() {
  shoot clipball clipball 'wait 1ms\nkey a\nwait 1200ms\nsnap clipball\nkey x\n'
  record clipball clipball 'wait 1ms\nkey a\nrecord clipball 320x240\nwait 4s\nstop\nkey x\n'
}

pictures_palette() {
  shoot palette palette 'wait 1ms\nkey a\nwait 350ms\nsnap palette\nkey x\n'
  record palette palette 'wait 1ms\nrecord palette 320x240\nwait 500ms\nkey a\nwait 2s\nstop\nkey x\n'
}

pictures_joysketch() {
  # A spiral traced with the stick, button 1 pressed now and then to step the colour.
  local spiral
  spiral=$(awk 'BEGIN { for (i = 0; i < 3000; i++) { a = i / 60; r = 0.03 + i / 7500;
    printf "stick A %.4f %.4f\\nwait 20us\\n", 0.5 + r * cos(a), 0.5 + r * sin(a);
    if (i % 400 == 0) printf "press A1\\nwait 20us\\nrelease A1\\n" } }')
  shoot joysketch joysketch "${spiral}snap joysketch\nkey x\n"
  # The spiral again, a step a millisecond, in blue first and then in the next colours.
  spiral=$(awk 'BEGIN { for (i = 0; i < 3000; i++) { a = i / 60; r = 0.03 + i / 7500;
    printf "stick A %.4f %.4f\\nwait 1ms\\n", 0.5 + r * cos(a), 0.5 + r * sin(a);
    if (i % 400 == 399) printf "press A1\\nwait 1ms\\nrelease A1\\n" } }')
  record joysketch joysketch "record joysketch 320x240\n${spiral}wait 500ms\nstop\nkey x\n"
}

# The text demos' pictures, with both sticks attached and a button held; their
# animations with both sticks circling, stick A's button held now and then.
sticks='stick A 0.3 0.7\nstick B 0.5 0.5\npress A1\n'
circling() {
  awk 'BEGIN { for (i = 0; i < 100; i++) { a = i / 16;
    printf "stick A %.3f %.3f\\nstick B %.3f %.3f\\n", 0.5 + 0.4 * cos(a), 0.5 + 0.4 * sin(a), 0.5 - 0.3 * sin(a), 0.5 + 0.3 * cos(a);
    if (i % 25 == 0) printf "press A1\\n"; if (i % 25 == 12) printf "release A1\\n";
    printf "wait 30ms\\n" } }'
}

pictures_joymon() {
  shoot joymon joymon "${sticks}wait 1ms\nsnap joymon\nkey x\n"
  record joymon joymon "stick A 0.5 0.5\nstick B 0.5 0.5\nrecord joymon 640x480\n$(circling)stop\nkey x\n"
}

pictures_portbits() {
  shoot portbits portbits "${sticks}wait 1ms\nsnap portbits\nkey x\n"
  record portbits portbits "stick A 0.5 0.5\nstick B 0.5 0.5\nrecord portbits 640x480\n$(circling)stop\nkey x\n"
}

# These two report and end: their picture is the snapshot at the end, and they have no
# animation.
pictures_joysnap() {
  shoot joysnap joysnap "${sticks}portfired\n" exit
}

pictures_joypots() {
  shoot joypots joypots "${sticks}" exit
}

demos=(figure primdirect primitives ball clipball palette joysketch joymon portbits joysnap joypots)

if [[ "${1:-}" == "-h" || "${1:-}" == "--help" ]]; then
  echo "usage: bash tools/make-screenshots.sh [NAME...]   with NAME one of: ${demos[*]}"
  exit 0
fi
(($# > 0)) || set -- "${demos[@]}"
for name in "$@"; do
  if [[ " ${demos[*]} " != *" $name "* ]]; then
    echo "make-screenshots.sh: no pictures are made of $name; the demos are: ${demos[*]}" >&2
    exit 2
  fi
  if [[ ! -x "$build/bin/$name" ]]; then
    echo "make-screenshots.sh: $build/bin/$name is missing: build the demos first (cmake --build $build)" >&2
    exit 2
  fi
done
mkdir -p "$out"
for name in "$@"; do "pictures_$name"; done

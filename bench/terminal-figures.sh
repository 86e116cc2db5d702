#!/usr/bin/env bash
# Prints what drawing mode 13h in a terminal costs on this machine: the time to convert
# a frame and its bytes for each protocol and terminal size, and a spinning demo's speed
# with its picture drawn in a tmux pane (80x25) against headless, for each protocol
# (tmux does not show sixel or kitty images, but takes their bytes: the demo's side of
# the cost is the same); then chafa's own command converting the same picture (ball's
# screen, as a snapshot) at the same sizes, to set the conversion against.
# Usage: bench/terminal-figures.sh [BUILD_FOLDER]   (default: build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."

buildFolder=${1:-build-bench}
bash tools/install-packages.sh test
cmake -S . -B "$buildFolder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPCSIM_BENCHMARKS=ON -DPCSIM_TESTS=OFF >/dev/null
cmake --build "$buildFolder" --target terminal_figures ball >/dev/null
figures=$(realpath "$buildFolder/bench/terminal_figures")
"$figures" convert

folder=$(mktemp -d)
trap 'tmux -L terminal-figures kill-server 2>/dev/null || true; rm -rf "$folder"' EXIT
for graphics in symbols 256 sixel kitty; do
  rm -f "$folder/result"
  tmux -L terminal-figures -f /dev/null new-session -d -x 80 -y 25 \
    "env -u DISPLAY -u WAYLAND_DISPLAY PCSIM_DISPLAY=terminal PCSIM_TERMINAL_GRAPHICS=$graphics \
     '$figures' spin '$folder/result' 2> '$folder/errors'"
  for _ in $(seq 1 100); do
    [[ -s "$folder/result" ]] && break
    sleep 0.1
  done
  if [[ -s "$folder/result" ]]; then cat "$folder/result"; else echo "$graphics: no result"; cat "$folder/errors"; fi
  tmux -L terminal-figures kill-server 2>/dev/null || true
  sleep 0.2
done

# chafa's command on ball's screen: the time of one conversion (the fastest of 5, wall and
# CPU, the program's start included) and its bytes.
printf 'key a\nwait 500ms\nsnap frame\nkey q\n' > "$folder/ball.script"
PCSIM_SCRIPT="$folder/ball.script" PCSIM_OUT="$folder" "$buildFolder/bin/ball" >/dev/null 2>&1 || true
echo "chafa's own command on ball's screen (ms wall, CPU; KB):"
for size in 80x25 160x50 240x67; do
  for format in kitty sixels symbols; do
    best=""
    for _ in 1 2 3 4 5; do
      times=$( { TIMEFORMAT='%R %U %S'; time chafa -f "$format" -s "$size" --animate off --polite on \
        "$folder/frame.png" >"$folder/chafa.out"; } 2>&1)
      read -r wall user system <<<"$times"
      line=$(awk -v w="$wall" -v u="$user" -v s="$system" 'BEGIN { printf "%.1f %.1f", w * 1000, (u + s) * 1000 }')
      if [[ -z "$best" ]] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then best=$line; fi
    done
    bytes=$(stat -c %s "$folder/chafa.out")
    printf '%-8s %-8s %8s ms wall %8s ms CPU %8.1f KB\n' "$size" "$format" ${best} "$(awk -v b="$bytes" 'BEGIN { print b / 1024 }')"
  done
done

#!/usr/bin/env bash
# Peak resident size of the game drawing into the offscreen driver in drive mode (`--drive
# --window`), where nothing presents a frame and only the game itself bounds the frames in flight:
# 30 s of game time in each view, on a phone's screen (SIZE, default 2400x1080): the main menu, the
# weapons shop with its gun turning on the stand, and the hunt's views (the second level, from the
# moment its parachute has landed): sniper, sniper scoped, assault. Each with the software
# rasteriser on 2 and on 15 threads (LP_NUM_THREADS; 2 is a 2-core phone or runner). The figure is
# /usr/bin/time's maximum resident set size. Build with BUILD_TYPE=Release (see
# docs/benchmarks.md).
#   BUILD_DIR=build-release bench/window_memory.sh        (VIEWS="menu sniper" for some of them)
set -euo pipefail
cd "$(dirname "$0")/.."
game="${BUILD_DIR:-build}/brackenfell"
[ -x "$game" ] || { echo "window_memory.sh: no $game (set BUILD_DIR)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "window_memory.sh: needs /usr/bin/time (apt-get install time)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

menu() {
  echo 'load "MainMenu"'
  echo "step"
  echo "run 30"
  echo "quit"
}
shop() {
  echo 'load "MainMenu"'
  echo "step"
  echo "tap /Canvas/MainPanel/WeaponsButton"
  echo "run 30"
  echo "quit"
}
landed() {  # mode
  echo "set GameConstants.modeSelected $1"
  echo "pref set SniperLevelSelected 1"
  echo "pref set AssaultLevelSelected 1"
  echo "set GameConstants.levelSelected 1"
  echo 'load "GamePlay Brackenfell"'
  echo "step"
  echo "until /Parashoot.active false 120"
}
sniper() {
  landed 0
  echo "run 30"
  echo "quit"
}
scoped() {
  landed 0
  echo "input zoom on"
  echo "run 30"
  echo "quit"
}
assault() {
  landed 1
  echo "run 30"
  echo "quit"
}

size="${SIZE:-2400x1080}"
echo "peak resident size at $size"
for view in ${VIEWS:-menu shop sniper scoped assault}; do
  for threads in 2 15; do
    rm -rf "$tmp/data"
    answers=$("$view" | LP_NUM_THREADS=$threads /usr/bin/time -v -o "$tmp/time" \
      "$game" --drive --window --size "$size" --data-dir "$tmp/data" 2>/dev/null)
    if grep -q '^error' <<<"$answers"; then
      echo "window_memory.sh: the $view script was refused: $(grep '^error' <<<"$answers" | head -1)" >&2
      exit 1
    fi
    kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$tmp/time")
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$tmp/time")
    printf '%-7s LP_NUM_THREADS=%-2s peak RSS %4d MB (%s wall clock)\n' "$view" "$threads" $((kb / 1024)) "$wall"
  done
done

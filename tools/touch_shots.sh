#!/usr/bin/env bash
# Renders the touch controls of both modes as a finger uses them: the sniper scoped with the zoom
# track showing and a finger on the fire button, and the walker's thumb on the stick while another
# finger looks, on a 2400x1080 phone. Offscreen; needs no display.
#   tools/touch_shots.sh [OUT_DIR] [BUILD_DIR]   (defaults docs/images, build)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/images}"
build="${2:-build}"
mkdir -p "$out"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

hunt() {  # mode (0 sniper, 1 assault), then drive lines
  local mode=$1 prefix=Sniper
  shift
  [ "$mode" = 1 ] && prefix=Assault
  rm -rf "${data:?}"/*
  {
    echo "set GameConstants.modeSelected $mode"
    echo "pref set ${prefix}LevelSelected 1"
    echo "set GameConstants.levelSelected 1"
    echo 'load "GamePlay Brackenfell"'
    echo "step"
    echo "until /Parashoot.active false 30"
    echo "run 1"
    printf '%s\n' "$@"
    echo "quit"
  } | "$build/brackenfell" --drive --window --size 2400x1080 --data-dir "$data" --seed 7 2>/dev/null | grep -v '^ok' || true
}

# The scope button tapped, the track's middle level picked, the trigger held.
# The points are the controls' centres at 2400x1080 (their screenRect).
hunt 0 "touch tap 1980 135" "step" "touch tap 2295 645" "run 0.5" "touch down 2220 180" "step" \
  "screenshot $out/touch-sniper.png" "touch up"
# The thumb down on the left half and pushed, a finger dragging on the right.
hunt 1 "touch down 495 300 1" "step" "touch move 540 390 1" "touch down 1500 570" "touch move 1560 585" \
  "run 0.5" "screenshot $out/touch-assault.png" "touch up" "touch up 1"
ls -l "$out"/touch-*.png

#!/usr/bin/env bash
# Renders the README's pictures from the current code: sniper levels 1, 4 and 8 with their deer
# out, and the completion and failure panels. Offscreen; needs no display.
#   tools/readme_shots.sh [OUT_DIR]   (default docs/images)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/images}"
mkdir -p "$out"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

shoot() {  # level index, then drive lines
  local level=$1
  shift
  {
    echo "pref set SniperLevelSelected $level"
    echo 'load "GamePlay Brackenfell"'
    echo "step"
    printf '%s\n' "$@"
    echo "quit"
  } | build/brackenfell --drive --window --data-dir "$data" --seed 7 2>/dev/null | grep -v '^ok' || true
}

for level in 0 3 7; do
  shoot "$level" "until sniperLevelScript#$level.counter 2 60" "run 1" "screenshot $out/sniper-level-$((level + 1)).png"
done
shoot 1 "until sniperLevelScript#1.counter 1 60" "call sniperLevelScript#1.levelEnemyHit" \
  "call sniperLevelScript#1.levelEnemyHit" "call sniperLevelScript#1.levelEnemyHit" "run 2" \
  "screenshot $out/level-complete.png"
shoot 2 "run 3" "set sniperLevelScript#2.LevelTimer 0" "run 1.5" "screenshot $out/level-failed.png"
ls -l "$out"

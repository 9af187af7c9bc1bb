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
    echo "set GameConstants.modeSelected 0"
    echo "set GameConstants.levelSelected $level"
    echo 'load "GamePlay Brackenfell"'
    echo "step"
    # Past the intro: the first level's story is skipped once its button shows; then the landing.
    if [ "$level" = 0 ]; then
      echo "until /AeroPlane/StoryCanvas/SkipButton.active true 10"
      echo "tap /AeroPlane/StoryCanvas/SkipButton"
    fi
    echo "until /Parashoot.active true 10"
    echo "until /Parashoot.active false 30"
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
# The ads, from a fresh data directory: the consent panel, then the game banner while hunting and
# an interstitial over the pause panel with its big banners.
rm -rf "$data"/*
{
  echo "run 0.5"
  echo "screenshot $out/consent.png"
  echo "call UserConsentManager.OnClickYes"
  echo "run 6.2"
  echo "set GameConstants.modeSelected 0"
  echo "pref set SniperLevelSelected 1"
  echo "set GameConstants.levelSelected 1"
  echo 'load "GamePlay Brackenfell"'
  echo "step"
  echo "until /Parashoot.active false 30"
  echo "until sniperLevelScript#1.counter 1 60"
  echo "run 1"
  echo "screenshot $out/hunt-banner.png"
  echo "call gameLevelManagerScript.ActivatePause"
  echo "run 1.2"
  echo "screenshot $out/pause-banners.png"
  echo "tap /Canvas/LevelPause/AdBreakButton"
  echo "run 1.2"
  echo "screenshot $out/interstitial.png"
  echo "quit"
} | build/brackenfell --drive --window --data-dir "$data" --seed 7 2>/dev/null | grep -v '^ok' || true
# The walking hunter in assault level 2, with deer about.
rm -rf "$data"/*
{
  echo "set GameConstants.modeSelected 1"
  echo "pref set AssaultLevelSelected 1"
  echo "set GameConstants.levelSelected 1"
  echo 'load "GamePlay Brackenfell"'
  echo "step"
  echo "until /Parashoot.active false 30"
  echo "until assaultLevelPlayerScript#1.counter 2 60"
  echo "input move 1 0"
  echo "run 1.5"
  echo "input move 0 0"
  echo "run 0.5"
  echo "screenshot $out/assault-level-2.png"
  echo "quit"
} | build/brackenfell --drive --window --data-dir "$data" --seed 7 2>/dev/null | grep -v '^ok' || true
# Phone screens: the main menu on a 2400x1080 phone, whole and with an 80-pixel cut-out on the
# left, and the hunt on a 21:9 phone with a gesture bar below.
phone() {  # size, safe area, file, then drive lines
  local size=$1 safe=$2 file=$3
  shift 3
  rm -rf "$data"/*
  {
    echo "pref set FirstTime 1"
    echo "pref set Cash 1850"
    printf '%s\n' "$@"
    echo "screenshot $out/$file"
    echo "quit"
  } | build/brackenfell --drive --window --data-dir "$data" --seed 7 --size "$size" --safe-area "$safe" \
    2>/dev/null | grep -v '^ok' || true
}
phone 2400x1080 0,0,0,0 phone-menu-2400x1080.png "load 1" "step" "run 0.5"
phone 2400x1080 80,0,0,0 phone-menu-cutout.png "load 1" "step" "run 0.5"
phone 2520x1080 0,0,0,60 phone-hunt-2520x1080.png "set GameConstants.modeSelected 0" "pref set SniperLevelSelected 1" \
  "set GameConstants.levelSelected 1" 'load "GamePlay Brackenfell"' "step" "until /Parashoot.active false 30" \
  "until sniperLevelScript#1.counter 1 60" "run 1"
# The menus, the intro and the shot, from their own scripts.
tools/menu_shots.sh "$out" build >/dev/null
tools/intro_shots.sh "$out" build >/dev/null
tools/shot_shots.sh "$out" >/dev/null
tools/touch_shots.sh "$out" build >/dev/null
ls -l "$out"

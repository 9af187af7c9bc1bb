#!/usr/bin/env bash
# Renders the hunt's intro from the current code into a directory: the first level's story in the
# aeroplane (skip button, the conversation typed out, the play button, the jump), its parachute
# descent, and a later level's descent with its objective briefing. The 1280x720 pictures come
# from the drive protocol; the same screens at 2400x1080 from the GL test that draws them
# (tests/gfx/intro_pictures_test.cpp), as drive mode's window has one size. Offscreen; needs no
# display.
#   tools/intro_shots.sh OUT_DIR [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:?usage: tools/intro_shots.sh OUT_DIR [BUILD_DIR]}"
build="${2:-build}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

drive() {
  "$build/brackenfell" --drive --window --data-dir "$data" --seed 7 2>/dev/null | grep -v '^ok' || true
}

{
  echo "pref set SniperLevelSelected 0"
  echo "set GameConstants.levelSelected 0"
  echo 'load "GamePlay Brackenfell"'
  echo "step"
  echo "run 3"
  echo "screenshot $out/intro-story.png"
  echo "run 17"
  echo "screenshot $out/intro-conversation.png"
  echo "until /AeroPlane/StoryCanvas/PlayButton.active true 60"
  echo "run 0.5"
  echo "screenshot $out/intro-play.png"
  echo "tap /AeroPlane/StoryCanvas/PlayButton"
  echo "run 0.55"
  echo "screenshot $out/intro-jump.png"
  echo "until /Parashoot.active true 3"
  echo "run 2"
  echo "screenshot $out/intro-descent.png"
  echo "until /Parashoot.active false 15"
  echo "run 0.3"
  echo "screenshot $out/intro-landed.png"
  echo "quit"
} | drive
{
  echo "pref set SniperLevelSelected 3"
  echo "set GameConstants.levelSelected 3"
  echo 'load "GamePlay Brackenfell"'
  echo "step"
  echo "run 3.6"
  echo "screenshot $out/intro-briefing.png"
  echo "quit"
} | drive
BF_INTRO_SHOTS="$out" "$build/bf_gl_tests" --gtest_filter='IntroPicturesTest.*' >/dev/null
ls -l "$out"/intro-*

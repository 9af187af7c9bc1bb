#!/usr/bin/env bash
# Renders the screens outside the main menu at one screen size and safe area, as a phone of that
# shape shows them: the consent question and the splash, the first level's story and its
# conversation, the hunt's controls, pause, failure and completion panels in both modes with
# their banners, the ammunition popup, an interstitial and a rewarded video, and the "turn your
# phone" screen. With tools/menu_shots.sh (the same SIZE and SAFE_AREA) every screen is covered.
# Offscreen; needs no display.
#   SIZE=2400x1080 SAFE_AREA=80,0,0,0 tools/screen_shots.sh OUT_DIR [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:?usage: tools/screen_shots.sh OUT_DIR [BUILD_DIR]}"
build="${2:-build}"
mkdir -p "$out"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
size="${SIZE:-1280x720}"
drive() {
  "$build/brackenfell" --drive --window --data-dir "$data" --seed 7 --size "$size" \
    --safe-area "${SAFE_AREA:-0,0,0,0}" 2>/dev/null | grep -v '^ok' || true
}

# A fresh install: the consent question, the splash after it, then the menu's rewarded video.
{
  echo "run 0.5"
  echo "screenshot $out/consent.png"
  echo "tap /Canvas/TermsPanel/YesButton"
  echo "run 0.5"
  echo "screenshot $out/splash.png"
  echo "run 6"
  echo "run 1.2"
  echo "tap /Canvas/MainPanel/FreeCoinsButton"
  echo "run 1.2"
  echo "screenshot $out/rewarded.png"
  echo "quit"
} | drive

# A hunt in each mode: story and conversation on the first level, the controls, the ammunition
# popup, the pause panel with its big banners, an ad break, failure and completion.
hunt() {  # mode 0 sniper, 1 assault
  local mode=$1 name
  name=$([ "$mode" = 0 ] && echo sniper || echo assault)
  {
    echo "run 7"  # the splash, with the remote switches that turn the ads on
    echo "set GameConstants.modeSelected $mode"
    echo "pref set SniperLevelSelected 0"
    echo "pref set AssaultLevelSelected 0"
    echo "set GameConstants.levelSelected 0"
    echo 'load "GamePlay Brackenfell"'
    echo "step"
    if [ "$mode" = 0 ]; then
      echo "run 3"
      echo "screenshot $out/intro-story.png"
      echo "run 17"
      echo "screenshot $out/intro-conversation.png"
    fi
    echo "call GameSceneManager.SkipButtonEvent"
    echo "until gameLevelManagerScript.heldForLanding false 40"
    echo "run 2"
    echo "screenshot $out/$name-hud.png"
    if [ "$mode" = 0 ]; then
      echo "input zoom on"
      echo "run 0.5"
      echo "screenshot $out/$name-scoped.png"
      echo "input zoom off"
    fi
    if [ "$mode" = 1 ]; then
      echo "set /AssaultPlayer/HUD/AmmoPopup.active true"
      echo "step"
      echo "screenshot $out/$name-ammo.png"
      echo "set /AssaultPlayer/HUD/AmmoPopup.active false"
    fi
    echo "call gameLevelManagerScript.ActivatePause"
    echo "run 1.2"
    echo "screenshot $out/$name-pause.png"
    echo "tap /Canvas/LevelPause/AdBreakButton"
    echo "run 1.2"
    echo "screenshot $out/$name-interstitial.png"
    echo "ads close"
    echo "call gameLevelManagerScript.DeActivatePause"
    echo "run 0.5"
    echo "call gameLevelManagerScript.LevelFailActivator"
    echo "run 1.5"
    echo "ads close"
    echo "step"
    echo "screenshot $out/$name-failed.png"
    echo "quit"
  } | drive
  {
    echo "run 7"
    echo "set GameConstants.modeSelected $mode"
    echo "set GameConstants.levelSelected 1"
    echo 'load "GamePlay Brackenfell"'
    echo "step"
    echo "until gameLevelManagerScript.heldForLanding false 40"
    echo "run 2"
    local level
    level=$([ "$mode" = 0 ] && echo "sniperLevelScript#1" || echo "assaultLevelPlayerScript#1")
    for _ in 1 2 3 4; do echo "call $level.levelEnemyHit"; done
    echo "run 2.5"
    echo "ads close"
    echo "step"
    echo "screenshot $out/$name-complete.png"
    echo "quit"
  } | drive
}
hunt 0
hunt 1

# Held upright.
{
  w=${size%x*} h=${size#*x}
  echo "run 7"
  echo "screen $h $w"
  echo "step"
  echo "screenshot $out/portrait.png"
  echo "quit"
} | drive
ls "$out"

#!/usr/bin/env bash
# Renders the shot's pictures from the current code into a directory: the view through the sniper
# scope at a deer, the action camera following the bullet in flight, the hit with the deer
# struck, and the blood-hit filter over the rig's view. Offscreen; needs no display.
#   tools/shot_shots.sh OUT_DIR      (BUILD_DIR: where brackenfell is, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 1 ]; then
  echo "usage: tools/shot_shots.sh OUT_DIR" >&2
  exit 2
fi
out="$1"
game="${BUILD_DIR:-build}/brackenfell"
[ -x "$game" ] || { echo "tools/shot_shots.sh: no $game (build first, or set BUILD_DIR)" >&2; exit 1; }
mkdir -p "$out"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

# Sniper level 1, its story skipped: its first deer, put down 100 m out on the meadow by the tarn
# (BF_SHOT_AT moves it elsewhere), seen through the scope at its narrowest. The bullet-follow
# preset (chosen, not drawn at random) shows the shot: the camera beside and behind the bullet at
# half speed, then at a crawl as it nears the deer.
{
  echo "pref set SniperLevelSelected 0"
  echo "set GameConstants.levelSelected 0"
  echo 'load "GamePlay Brackenfell"'
  echo "step"
  echo "run 0.5"
  echo "call GameSceneManager.SkipButtonEvent"
  echo "until sniperLevelScript#0.counter 1 90"
  echo "run 2"
  echo "call /Deer:NavAgent.Warp ${BF_SHOT_AT:-[50,0,86]}"
  echo "run 1"
  echo "input zoom on"
  echo "input aim DearAiScript#0"
  echo "run 0.3"
  echo "call /SniperPlayer/Camera:SniperScope.ZoomIn"
  echo "call /SniperPlayer/Camera:SniperScope.ZoomIn"
  echo "run 0.5"
  echo "input aim DearAiScript#0"
  echo "step"
  echo "screenshot $out/scope.png"
  echo "set /ActionCamera:ActionCamera.randomPreset false"
  echo "input fire"
  echo "run 0.15"
  echo "screenshot $out/bullet-camera.png"
  echo "until Bullet.targetDetected true 10"
  echo "run 0.8"
  echo "screenshot $out/bullet-camera-near.png"
  echo "until ActionCamera.hit true 30"
  echo "run 0.5"
  echo "screenshot $out/hit.png"
  echo "run 3"
  echo "input zoom off"
  echo "set /SniperPlayer/Camera:BloodHitFilter.LightReflect 0.6"
  echo "run 0.2"
  echo "screenshot $out/blood-filter.png"
  echo "quit"
} | "$game" --drive --window --data-dir "$data" --seed 7 2>/dev/null | grep -v '^ok' || true
ls -l "$out"

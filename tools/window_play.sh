#!/usr/bin/env bash
# Replays a hand-played win of sniper level 1 in the real game window, through the real mouse and
# keyboard: X events from xdotool on an Xvfb display, every button of the way pressed by the
# pointer, every turn of the view a mouse motion, every shot a left click, the scope by the right
# button and the wheel. Drive mode (--drive --window) only moves the frames on, reads the outcome
# and takes the pictures (each one a frame), so the replay lands on the same frames each time
# (seed 1); a change to the game that moves a deer or a button needs the inputs played again. The inputs
# were played by hand, looking at the pictures; the aim points are where a deer stood on screen.
#   tools/window_play.sh OUT_DIR      (BUILD_DIR: where brackenfell is, default build)
# Needs Xvfb and xdotool. Ends 0 when the level is won and the coins are paid, else 1.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 1 ]; then
  echo "usage: tools/window_play.sh OUT_DIR" >&2
  exit 2
fi
out=$(mkdir -p "$1" && cd "$1" && pwd)
game="${BUILD_DIR:-build}/brackenfell"
[ -x "$game" ] || { echo "tools/window_play.sh: no $game (build first, or set BUILD_DIR)" >&2; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "tools/window_play.sh: needs $tool" >&2; exit 1; }
done

work=$(mktemp -d)
display=":$((90 + RANDOM % 400))"
cleanup() {
  [ -n "${writer:-}" ] && kill "$writer" 2>/dev/null || true
  [ -n "${gamepid:-}" ] && kill "$gamepid" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

mkfifo "$work/in"
: >"$work/out"
# XTest motion reaches SDL's relative mouse mode under Xvfb only through its warping form.
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_MOUSE_RELATIVE_MODE_WARP=1 \
  "$game" --drive --window --data-dir "$work/data" <"$work/in" >"$work/out" 2>"$work/err" &
gamepid=$!
sleep 100000 >"$work/in" &
writer=$!

# One drive command; its answer on stdout.
d() {
  local n
  n=$(wc -l <"$work/out")
  echo "$*" >"$work/in"
  for _ in $(seq 12000); do
    if [ "$(wc -l <"$work/out")" -gt "$n" ]; then
      sed -n "$((n + 1)),\$p" "$work/out"
      return 0
    fi
    kill -0 "$gamepid" 2>/dev/null || { echo "the game ended: $(tail -3 "$work/err")" >&2; exit 1; }
    sleep 0.05
  done
  echo "no answer to: $*" >&2
  exit 1
}
q() { d "$@" >/dev/null; }
shot() { q screenshot "$out/$1.png"; }  # a picture, and one frame
click() { xdotool mousemove "$1" "$2" click 1; }
turn() { xdotool mousemove_relative -- "$1" "$2"; }

# First launch: the privacy question ("No, thanks"), then the fells get ready.
q sync
click 830 540
q run 1
q sync
for _ in $(seq 10); do
  case "$(d scene)" in *MainMenu*) break ;; esac
  q run 1
done
click 640 310   # PLAY
q run 1
click 480 350   # SNIPER
q run 1
click 640 595   # HUNT (level 1 is selected)
q run 1
q run 2
q sync
click 1150 670  # SKIP
q run 1
q until /Parashoot.active false 60
q run 0.5
# The hunt has the pointer now: the window takes the keyboard (a window manager would give it
# focus), and SDL swallows the first motion after capturing.
xdotool windowfocus "$(xdotool search --name Brackenfell | head -1)"
q step 2
xdotool mousemove 640 360
q step 1
turn 1 0
q step 1

# The first deer, walking on the left: turn to it, scope in (right button), a level closer
# (wheel), lay the cross on its chest, fire.
turn -181 9
q step 1
xdotool click 3
q step 1
xdotool click 4
q run 0.4
turn -36 -17
q step 1
shot 05-scope-first-deer
xdotool click 1
q step 2
q run 0.6
shot 06-bullet-camera
q run 3
shot 07-first-deer-down
xdotool click 3  # out of the scope to look round
q run 0.2
shot 08-looking-round
q run 3
q step 1
# The second deer comes out on the right, already fleeing.
q until sniperLevelScript#0.counter 2 30
q run 0.5
shot 09-second-deer
turn 254 6
q step 1
xdotool click 3
q step 1
xdotool click 4
q run 0.4
shot 10-scope-second-deer
q step 7
turn -3 -18
q step 1
shot 11-aimed
xdotool click 1
q step 2
q run 0.4
shot 12-second-shot
q run 4

won=$(d until gameLevelManagerScript.LevelComplete.active true 20 || true)
cash=$(d pref get Cash)
level=$(d pref get SniperLevel)
q sync
q run 2
xdotool mousemove 1240 40 click 1  # the interstitial's close
q run 1
shot 13-level-complete
q quit || true
echo "level complete: $won; coins: $cash (300 at the start); sniper levels open: $level"
case "$won" in ok*) ;; *) exit 1 ;; esac
[ "$cash" = "ok 500" ] || exit 1

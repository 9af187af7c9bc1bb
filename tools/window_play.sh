#!/usr/bin/env bash
# Plays sniper level 1 from the first launch to its win in the real game window, through X mouse
# events (Xvfb + xdotool): tools/window_play.py says how.
#   tools/window_play.sh OUT_DIR      (BUILD_DIR: where brackenfell is, default build)
exec python3 "$(dirname "$0")/window_play.py" "$@"

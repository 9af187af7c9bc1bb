#!/usr/bin/env bash
# Time from process start to the first rendered frame of the start (consent) scene, offscreen.
#   bench/first_frame.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10}"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
for _ in $(seq "$runs"); do
  build/brackenfell --data-dir "$dir" --quit-after-frames 1 2>&1 | sed -n 's/.*First frame shown \([0-9.]*\) ms.*/\1/p'
done | sort -n | awk '{a[NR]=$1} END {printf "first frame: median %s ms, min %s ms, max %s ms over %d runs\n", a[int((NR+1)/2)], a[1], a[NR], NR}'

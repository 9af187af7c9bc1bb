#!/usr/bin/env bash
# Time to load the hunt scene headless: from writing the drive `load` command to reading the answer
# of the `step` after it (the frame that replaces the scene and starts the new one), RUNS times,
# each in a fresh program with a fresh data directory that has already shown its start scene. Also
# times a second load of the hunt over itself in the same program.
#   BUILD_DIR=build-bench bench/load_time.sh [RUNS]     (RUNS defaults to 10)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10}"
game="${BUILD_DIR:-build}/brackenfell"
[ -x "$game" ] || { echo "load_time.sh: no $game (set BUILD_DIR)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

now_us() { local t=${EPOCHREALTIME/./}; echo "$t"; }

answer=""
ask() {  # one command, one answer, which must be ok
  echo "$1" >&"${GAME[1]}"
  IFS= read -r answer <&"${GAME[0]}"
  case "$answer" in ok*) ;; *) echo "load_time.sh: '$1' answered: $answer" >&2; return 1 ;; esac
}

in_hunt() {  # the load really took: the hunt is the active scene
  ask scene
  [ "$answer" = 'ok 2 "GamePlay Brackenfell"' ] || { echo "load_time.sh: scene is $answer" >&2; exit 1; }
}

timed_load() {  # prints milliseconds from `load` to the answer of the next `step`
  local t0 t1
  t0=$(now_us)
  ask 'load "GamePlay Brackenfell"'
  ask step
  t1=$(now_us)
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.2f\n", (b - a) / 1000}'
}

for r in $(seq 0 "$runs"); do
  rm -rf "$tmp/data"
  coproc GAME { exec "$game" --drive --data-dir "$tmp/data" 2>"$tmp/stderr"; }
  ask step  # the start scene's first frame
  first=$(timed_load)
  in_hunt
  ask "run 1"
  again=$(timed_load)
  in_hunt
  ask quit
  wait "$GAME_PID" || true
  [ "$r" -gt 0 ] && echo "$first $again" >>"$tmp/times"  # run 0 warms the page cache
done

summary() {
  sort -n | awk -v label="$1" '{a[NR]=$1} END {
    printf "%s: median %.1f ms, min %.1f ms, max %.1f ms over %d runs\n", label, a[int((NR+1)/2)], a[1], a[NR], NR }'
}
cut -d' ' -f1 "$tmp/times" | summary "hunt scene load, headless (from the start scene)"
cut -d' ' -f2 "$tmp/times" | summary "hunt scene load again over itself"

#!/usr/bin/env bash
# Time from process start to the game's first frame, RUNS times each (page cache warm):
#   empty, headless    an empty scene in drive mode: from just before exec to the answer of the
#                      first `step` (the frame that runs its start phase), and the whole process
#   empty, offscreen   the same scene in window mode on the offscreen driver: the program's own
#                      "First frame shown" figure (from its start, to the frame swapped), and the
#                      whole process from exec
#   consent, offscreen the game's real start scene (consent), the same way
#   BUILD_DIR=build-bench bench/first_frame.sh [RUNS]     (RUNS defaults to 10)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10}"
game="${BUILD_DIR:-build}/brackenfell"
[ -x "$game" ] || { echo "first_frame.sh: no $game (set BUILD_DIR)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# A build list of one scene with no objects, beside the shipped settings.
mkdir -p "$tmp/empty/templates"
cp scenes/settings.json "$tmp/empty/"
echo '{"scenes": [{"name": "Empty", "file": "empty.json"}]}' >"$tmp/empty/build.json"
echo '{"name": "Empty", "objects": []}' >"$tmp/empty/empty.json"

now_us() { local t=${EPOCHREALTIME/./}; echo "$t"; }  # bash's clock: no fork

summary() {  # label; values (ms) on stdin, one a line
  sort -n | awk -v label="$1" '{a[NR]=$1} END {
    if (NR == 0) { printf "%s: no figures\n", label; exit 1 }
    printf "%s: median %.1f ms, min %.1f ms, max %.1f ms over %d runs\n", label, a[int((NR+1)/2)], a[1], a[NR], NR }'
}

headless() {  # prints "to_first_frame_ms whole_process_ms"
  local data="$tmp/data-headless" t0 t1 t2 answer
  rm -rf "$data"
  t0=$(now_us)
  {
    read -r answer
    t1=$(now_us)
    cat >/dev/null  # until the program has quit
  } < <(printf 'step\nquit\n' | "$game" --drive --scenes-dir "$tmp/empty" --data-dir "$data" 2>/dev/null)
  t2=$(now_us)
  [ "$answer" = ok ] || { echo "first_frame.sh: step answered: $answer" >&2; exit 1; }
  awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN {printf "%.2f %.2f\n", (b - a) / 1000, (c - a) / 1000}'
}

windowed() {  # scenes dir (empty: the shipped scenes); prints "first_frame_ms whole_process_ms"
  local data="$tmp/data-window" t0 t2 shown args=()
  rm -rf "$data"
  [ -n "$1" ] && args=(--scenes-dir "$1")
  t0=$(now_us)
  shown=$("$game" "${args[@]}" --data-dir "$data" --quit-after-frames 1 2>&1 |
    sed -n 's/.*First frame shown \([0-9.]*\) ms.*/\1/p')
  t2=$(now_us)
  awk -v s="$shown" -v a="$t0" -v c="$t2" 'BEGIN {printf "%s %.2f\n", s, (c - a) / 1000}'
}

headless >/dev/null  # warm the page cache
for _ in $(seq "$runs"); do headless; done >"$tmp/headless"
for _ in $(seq "$runs"); do windowed "$tmp/empty"; done >"$tmp/window-empty"
for _ in $(seq "$runs"); do windowed ""; done >"$tmp/window-consent"

cut -d' ' -f1 "$tmp/headless" | summary "empty scene, headless: exec to first frame"
cut -d' ' -f2 "$tmp/headless" | summary "empty scene, headless: whole process"
cut -d' ' -f1 "$tmp/window-empty" | summary "empty scene, offscreen window: program start to first frame shown"
cut -d' ' -f2 "$tmp/window-empty" | summary "empty scene, offscreen window: whole process"
cut -d' ' -f1 "$tmp/window-consent" | summary "consent scene, offscreen window: program start to first frame shown"
cut -d' ' -f2 "$tmp/window-consent" | summary "consent scene, offscreen window: whole process"

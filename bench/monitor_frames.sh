#!/usr/bin/env bash
# What a frame costs with 1, 2 and 3 monitors of one size, each its own rain, against one rain
# spanning the same layout: the render command (OSMesa, llvmpipe) draws each layout offscreen
# and the figures are milliseconds of wall time and of CPU time (all llvmpipe's threads) a frame
# once the rain has filled in: a run of --settle frames (10 s of scene time) is subtracted from
# one of --settle + --frames. Each case runs --repeat
# times and keeps its best. Run on purpose; the machine may be shared, so compare figures of one
# run only.
#
#   bench/monitor_frames.sh [--size WxH] [--frames N] [--settle N] [--repeat N]
#
# Needs the Linux build ($SORVANE_BUILD_DIR, else build/linux).
set -euo pipefail
cd "$(dirname "$0")/.."

size=1920x1080 frames=150 settle=300 repeat=3
while [ $# -gt 0 ]; do
  case $1 in
    --size) size=$2; shift ;;
    --frames) frames=$2; shift ;;
    --settle) settle=$2; shift ;;
    --repeat) repeat=$2; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
build=${SORVANE_BUILD_DIR:-build/linux}
saver=$build/sorvane3d
work=$(mktemp -d /tmp/sorvane-monitor-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config  # the defaults: no settings file
w=${size%x*}

# seconds FRAMES LAYOUT MODE: "wall cpu" seconds of one render (its last frame written, as in
# the other run, so the writing cancels out).
seconds() {
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$saver" --render "$work/out" --frames "$1" \
    --every "$1" --seed 7 --time "2027-01-01 12:00:00" --monitors "$2" --monitor-mode "$3" \
    >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  awk '{ print $1, $2 + $3 }' "$work/time"
}

# per_frame LAYOUT MODE: the best "wall cpu" milliseconds a frame over the repeats.
per_frame() {
  local best_wall="" best_cpu="" i a b
  for i in $(seq 1 "$repeat"); do
    a=$(seconds "$settle" "$1" "$2")
    b=$(seconds $((settle + frames)) "$1" "$2")
    read -r wall cpu < <(echo "$a $b" | awk -v n="$frames" '{ printf "%.2f %.2f\n", ($3 - $1) * 1000 / n, ($4 - $2) * 1000 / n }')
    if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then
      best_wall=$wall
    fi
    if [ -z "$best_cpu" ] || awk -v a="$cpu" -v b="$best_cpu" 'BEGIN { exit !(a < b) }'; then
      best_cpu=$cpu
    fi
  done
  echo "$best_wall $best_cpu"
}

echo "monitors of $size, $frames frames after $settle, best of $repeat; ms a frame (wall, CPU)"
printf '%-9s %-22s %-22s %s\n' monitors "each its own rain" "one rain spanning" "each / N x one"
layout=""
one_wall="" one_cpu=""
for n in 1 2 3; do
  layout="${layout:+$layout,}$size+$(((n - 1) * w))+0"
  read -r each_wall each_cpu < <(per_frame "$layout" each)
  read -r span_wall span_cpu < <(per_frame "$layout" span)
  if [ "$n" = 1 ]; then one_wall=$each_wall one_cpu=$each_cpu; fi
  ratio=$(awk -v e="$each_cpu" -v o="$one_cpu" -v n="$n" 'BEGIN { printf "%.2f", e / (n * o) }')
  printf '%-9s %-22s %-22s %s (CPU)\n' "$n" "$each_wall, $each_cpu" "$span_wall, $span_cpu" "$ratio"
done

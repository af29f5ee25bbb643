#!/usr/bin/env bash
# Instructions a frame of our saver and of xscreensaver's glmatrix at the matched pairing (our
# "NumLines" 900 without a frame-rate limit against glmatrix --density 100 --delay 0), counted by
# valgrind's callgrind over every thread of each process (ours, Mesa's and llvmpipe's JIT code).
# Unlike seconds, the count does not move with the load of a shared machine, so it tells whether
# a change to the drawing pays when timings are too noisy to.
#
#   bench/instructions.sh [--size WxH] [--warmup FRAMES] [--frames FRAMES] [--ours-only]
#
# Each program draws into the root window of its own Xvfb, one core each, with two llvmpipe
# threads. Counting starts once a program has swapped --warmup frames (default 300: glmatrix
# fills its screen frame by frame, and under valgrind a frame takes about a second) and covers
# the next --frames (default 30). Needs valgrind, the Linux build and Debian's xscreensaver-gl
# (scripts/install-deps --bench). Takes about ten minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

size=1280x720 warmup=300 frames=30 programs="ours gm"
while [ $# -gt 0 ]; do
  case $1 in
    --size) size=$2; shift ;;
    --warmup) warmup=$2; shift ;;
    --frames) frames=$2; shift ;;
    --ours-only) programs=ours ;;
    *) sed -n "8p" "$0" >&2; exit 2 ;;
  esac
  shift
done

build=${SORVANE_BUILD_DIR:-build/linux}
ours=$build/sorvane3d
glmatrix=/usr/libexec/xscreensaver/glmatrix
[ -x "$ours" ] || { echo "no $ours: build with cmake --preset linux first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "no valgrind: apt-get install valgrind" >&2; exit 1; }
[ "$programs" = ours ] || [ -x "$glmatrix" ] || { echo "no $glmatrix: apt-get install xscreensaver-gl" >&2; exit 1; }

work=$(mktemp -d)
cleanup() {
  # The programs and their servers run under the counting jobs' subshells: end them by pid.
  [ -f "$work/pids" ] && xargs -r kill <"$work/pids" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cc -O2 -shared -fPIC -o "$work/glcount.so" bench/glcount/glcount.c -ldl

swaps() { cut -d' ' -f1 "$1" 2>/dev/null || echo 0; }
quads() { cut -d' ' -f2 "$1" 2>/dev/null || echo 0; }

# count NAME CORE COMMAND... : writes "frames quads instructions" to $work/NAME.result
count() {
  local name=$1 core=$2
  shift 2
  local dir=$work/$name
  mkdir -p "$dir/home"
  exec {xfd}< <(exec Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp 2>/dev/null & echo "pid $!")
  local xpid display
  read -r -t 5 _ xpid <&"$xfd"
  read -r -t 15 display <&"$xfd" || { echo "Xvfb did not start" >&2; return 1; }
  DISPLAY=:$display HOME=$dir/home XDG_CONFIG_HOME=$dir/home LD_PRELOAD=$work/glcount.so \
    GLCOUNT_OUT=$dir/count vblank_mode=0 LP_NUM_THREADS=2 \
    taskset -c "$core" valgrind --tool=callgrind --instr-atstart=no --smc-check=all-non-file \
    --callgrind-out-file="$dir/callgrind.out" "$@" >"$dir/log" 2>&1 &
  local pid=$!
  echo "$pid $xpid" >>"$work/pids"
  while [ "$(swaps "$dir/count")" -lt "$warmup" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "$name ended early: $dir/log" >&2; cat "$dir/log" >&2; return 1; }
    sleep 1
  done
  callgrind_control --instr=on "$pid" >/dev/null
  local s0 q0 s1 q1
  s0=$(swaps "$dir/count"); q0=$(quads "$dir/count")
  while [ "$(swaps "$dir/count")" -lt $((s0 + frames)) ]; do sleep 0.2; done
  callgrind_control --dump "$pid" >/dev/null
  s1=$(swaps "$dir/count"); q1=$(quads "$dir/count")
  kill "$pid" "$xpid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local total
  total=$(callgrind_annotate "$dir/callgrind.out.1" 2>/dev/null |
          awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
  echo "$((s1 - s0)) $((q1 - q0)) $total" >"$work/$name.result"
}

printf "%s, %s, %s, frames %s..%s, two llvmpipe threads\n" "$(date -u '+%Y-%m-%d %H:%M UTC')" \
  "$(LC_ALL=C lscpu | awk -F: '/^Model name/ {gsub(/^ +/, "", $2); print $2; exit}')" "$size" \
  "$warmup" "$((warmup + frames))"
count ours 0 "$ours" -root --set NumLines=900 --set MaxFPS=0 &
ours_job=$!
if [ "$programs" != ours ]; then
  count gm 1 "$glmatrix" -root --density 100 --delay 0 &
  wait $!
fi
wait "$ours_job"

row="%-22s %14s %12s %16s\n"
printf "$row" program "instructions" "quads" "instr. a quad"
for who in $programs; do
  read -r n q total <"$work/$who.result"
  label="sorvane3d matched"; [ "$who" = gm ] && label="glmatrix matched"
  awk -v n="$n" -v q="$q" -v t="$total" -v label="$label" -v row="$row" 'BEGIN {
    printf row, label, sprintf("%.0fM", t / n / 1e6), sprintf("%.0f", q / n), sprintf("%.1fk", t / q / 1e3) }'
done
if [ "$programs" = "ours gm" ]; then
  read -r n1 _ t1 <"$work/ours.result"
  read -r n2 _ t2 <"$work/gm.result"
  awk -v a="$((t1 / n1))" -v b="$((t2 / n2))" 'BEGIN {
    printf "glmatrix/ours: instructions a frame %.2f\n", a > 0 ? b / a : 0 }'
fi

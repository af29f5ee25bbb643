#!/usr/bin/env bash
# Our saver and xscreensaver's glmatrix side by side under one Xvfb (Mesa llvmpipe), each drawing
# into the root window: frames a second, cores used, frames per CPU-second, glyph quads and
# fragments a frame, resident memory, and our figures over glmatrix's. Run on purpose, not in CI.
#
#   bench/side_by_side.sh [--quick] [--seconds N] [--warmup N] [--sizes "1280x720 1920x1080"]
#
# Needs the Linux build (build/linux/sorvane3d) and Debian's xscreensaver-gl. Each pairing runs
# with llvmpipe's default threads, then pinned to two cores with LP_NUM_THREADS=2.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=10 warmup=10 sizes="1280x720 1920x1080"
while [ $# -gt 0 ]; do
  case $1 in
    --quick) seconds=1 warmup=2 sizes="640x360" ;;
    --seconds) seconds=$2; shift ;;
    --warmup) warmup=$2; shift ;;
    --sizes) sizes=$2; shift ;;
    *) echo "usage: $0 [--quick] [--seconds N] [--warmup N] [--sizes \"WxH ...\"]" >&2; exit 2 ;;
  esac
  shift
done

ours=${SORVANE_BINARY:-build/linux/sorvane3d}
glmatrix=/usr/libexec/xscreensaver/glmatrix
[ -x "$ours" ] || { echo "no $ours: build with cmake --preset linux first" >&2; exit 1; }
[ -x "$glmatrix" ] || { echo "no $glmatrix: apt-get install xscreensaver-gl" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

shim=$work/glcount.so
cc -O2 -shared -fPIC -o "$shim" bench/glcount/glcount.c -ldl

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_mib() { awk '/^VmRSS/ {printf "%.0f", $2 / 1024}' "/proc/$1/status"; }
counters() { cat "$1" 2>/dev/null || echo "0 0 0 0"; }

# measure NAME CPUS THREADS COMMAND... : prints "fps cores fpcs quads fragments rss"
measure() {
  local name=$1 cpus=$2 threads=$3
  shift 3
  local out=$work/$name.count pin=()
  [ "$cpus" != all ] && pin=(taskset -c "$cpus")
  local env=(env HOME="$work/home" XDG_CONFIG_HOME="$work/config" LD_PRELOAD="$shim"
             GLCOUNT_OUT="$out" vblank_mode=0)
  [ "$threads" != default ] && env+=(LP_NUM_THREADS="$threads")
  mkdir -p "$work/home" "$work/config"

  # Speed, without the fragment query.
  rm -f "$out"
  "${pin[@]}" "${env[@]}" "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$warmup"
  read -r s0 q0 _ _ < <(counters "$out")
  local c0 t0 c1 t1
  c0=$(cpu_ticks "$pid"); t0=$(date +%s.%N)
  sleep "$seconds"
  read -r s1 q1 _ _ < <(counters "$out")
  c1=$(cpu_ticks "$pid"); t1=$(date +%s.%N)
  local rss; rss=$(rss_mib "$pid")
  kill "$pid"; wait "$pid" 2>/dev/null || true

  # Fragments, in a short run of their own.
  rm -f "$out"
  "${pin[@]}" "${env[@]}" GLCOUNT_FRAGMENTS=1 "$@" >/dev/null 2>&1 &
  pid=$!
  sleep "$warmup"
  read -r _ _ f0 n0 < <(counters "$out")
  sleep 2
  read -r _ _ f1 n1 < <(counters "$out")
  kill "$pid"; wait "$pid" 2>/dev/null || true

  awk -v s="$((s1 - s0))" -v q="$((q1 - q0))" -v c="$((c1 - c0))" -v tk="$ticks" \
      -v t0="$t0" -v t1="$t1" -v f="$((f1 - f0))" -v n="$((n1 - n0))" -v rss="$rss" 'BEGIN {
    wall = t1 - t0; cpu = c / tk
    printf "%.1f %.2f %.1f %.0f %.0f %s\n", s / wall, cpu / wall, (cpu > 0 ? s / cpu : 0),
           (s > 0 ? q / s : 0), (n > 0 ? f / n : 0), rss }'
}

printf "%s, %s, %s s measured after %s s\n" "$(date -u +%Y-%m-%d)" \
  "$(LC_ALL=C lscpu | awk -F: '/^Model name/ {gsub(/^ +/, "", $2); print $2; exit}') ($(nproc) cores)" \
  "$seconds" "$warmup"
printf "%-10s %-22s %-8s %7s %6s %8s %8s %10s %6s\n" size program cpus fps cores "f/cpu-s" quads fragments "RSS MiB"

for size in $sizes; do
  exec 3< <(exec Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp 2>/dev/null & echo "pid $!")
  read -r -t 5 _ xvfb_pid <&3
  read -r -t 15 display <&3 || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$display
  for cpus in all 0,1; do
    threads=default; [ "$cpus" != all ] && threads=2
    declare -A result=()
    for pairing in matched defaults; do
      if [ $pairing = matched ]; then
        our_args=(--set NumLines=900); gm_args=(--density 100 --delay 0)
      else
        our_args=(); gm_args=()
      fi
      result[ours-$pairing]=$(measure ours "$cpus" "$threads" "$ours" -root "${our_args[@]}")
      result[gm-$pairing]=$(measure gm "$cpus" "$threads" "$glmatrix" -root "${gm_args[@]}")
      for who in ours gm; do
        read -r fps cores fpcs quads frags rss <<<"${result[$who-$pairing]}"
        label="sorvane3d"; [ $who = gm ] && label="glmatrix"
        printf "%-10s %-22s %-8s %7s %6s %8s %8s %10s %6s\n" "$size" "$label $pairing" \
          "$cpus" "$fps" "$cores" "$fpcs" "$quads" "$frags" "$rss"
      done
      read -r _ _ ours_fpcs ours_quads ours_frags _ <<<"${result[ours-$pairing]}"
      read -r _ _ gm_fpcs gm_quads gm_frags _ <<<"${result[gm-$pairing]}"
      awk -v a="$ours_fpcs" -v b="$gm_fpcs" -v qa="$ours_quads" -v qb="$gm_quads" \
          -v fa="$ours_frags" -v fb="$gm_frags" -v size="$size" -v p="$pairing" -v cpus="$cpus" 'BEGIN {
        printf "%-10s %-22s %-8s ratio ours/glmatrix: frames per CPU-second %.2f, quads %.2f, fragments %.2f\n",
               size, p, cpus, (b > 0 ? a / b : 0), (qb > 0 ? qa / qb : 0), (fb > 0 ? fa / fb : 0) }'
    done
  done
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
done

#!/usr/bin/env bash
# Our saver and xscreensaver's glmatrix side by side under one Xvfb (Mesa llvmpipe), each drawing
# into the root window: frames a second, cores used, frames per CPU-second, glyph quads and
# fragments a frame, resident and peak memory, and our figures over glmatrix's; then, from
# rain_bench, our own code's CPU per frame and the replay floor (the same quads redrawn in one
# call). Run on purpose; CI runs only --quick.
#
#   bench/side_by_side.sh [--quick] [--seconds N] [--warmup N] [--repeat N] [--no-fragments]
#                         [--sizes "1280x720 1920x1080"] [--pairings "matched defaults"]
#                         [--cpus "all 0,1"]
#
# Pairings: matched = our "NumLines" 900 with no frame-rate limit against glmatrix --density 100
# --delay 0 (about the same glyph quads a frame); defaults = both programs as installed. CPUs: all
# = llvmpipe's default threads on every core; a list such as 0,1 = pinned there with taskset and
# LP_NUM_THREADS set to its length. --repeat runs each pairing that often, the two programs in
# turn, and keeps each program's best run (the machine may be shared: the spread is printed).
# --quick: one second of each program at one small size, no fragments, no rain_bench (a smoke
# test; glmatrix is left out when it is not installed).
#
#   bench/side_by_side.sh --users [--sizes "..."] [--threads "saver 2"] [--ours-only]
#                         [--seconds N] [--warmup N] [--repeat N] [--ours PROGRAM]
#                         [--ours-set NAME=VALUE]...
#
# --users: what users meet, both programs at their defaults at the screen sizes they have
# (1280x720, 1920x1080, 2560x1440, 3840x2160 and 3840x1080, two 1920x1080 monitors' span):
# frames a second, cores and resident memory, each program's best of --repeat runs by frames per
# CPU-second and the spread of its cores. --threads: ours once for each entry, "saver" leaving
# LP_NUM_THREADS unset (the saver's own choice), a number setting it. --ours: another build of
# ours (figures from before and after a change). --ours-set: a setting of ours away from its
# default (PicDelay=0: a picture show all the time, the doubled quads of a show).
#
# Needs the Linux build ($SORVANE_BUILD_DIR, else build/linux: sorvane3d, bench/rain_bench) and Debian's xscreensaver-gl
# (scripts/install-deps --bench).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=10 warmup=10 repeat=1 fragments=1 quick=0 users=0 threads=saver ours_only=0 ours_given="" ours_set=()
sizes="1280x720 1920x1080" pairings="matched defaults" cpu_sets="all 0,1" sizes_given=""
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1 seconds=1 warmup=1 fragments=0 sizes="640x360" pairings=matched cpu_sets=all ;;
    --seconds) seconds=$2; shift ;;
    --warmup) warmup=$2; shift ;;
    --repeat) repeat=$2; shift ;;
    --no-fragments) fragments=0 ;;
    --sizes) sizes_given=$2; shift ;;
    --users) users=1 fragments=0 ;;
    --threads) threads=$2; shift ;;
    --ours-only) ours_only=1 ;;
    --ours) ours_given=$2; shift ;;
    --ours-set) ours_set+=(--set "$2"); shift ;;
    --pairings) pairings=$2; shift ;;
    --cpus) cpu_sets=$2; shift ;;
    *) sed -n "8,10p;20,22p" "$0" >&2; exit 2 ;;
  esac
  shift
done
if [ -n "$sizes_given" ]; then
  sizes=$sizes_given
elif [ "$users" = 1 ] && [ "$quick" = 0 ]; then
  sizes="1280x720 1920x1080 2560x1440 3840x2160 3840x1080"
fi

build=${SORVANE_BUILD_DIR:-build/linux}
ours=${ours_given:-$build/sorvane3d}
rain_bench=$build/bench/rain_bench
glmatrix=/usr/libexec/xscreensaver/glmatrix
[ -x "$ours" ] || { echo "no $ours: build with cmake --preset linux first" >&2; exit 1; }
# A build from before "MaxFPS" (for figures from before and after a change) has no such setting.
no_limit=(--set MaxFPS=0)
"$ours" "${no_limit[@]}" --help >/dev/null 2>&1 || no_limit=()
programs="ours gm"
if [ "$ours_only" = 1 ]; then
  programs=ours
elif [ ! -x "$glmatrix" ]; then
  [ "$quick" = 1 ] || { echo "no $glmatrix: apt-get install xscreensaver-gl" >&2; exit 1; }
  echo "(no $glmatrix: ours alone)"
  programs=ours
fi

source tests/e2e/harness.bash  # the Xvfb, and $WORK removed at exit
work=$WORK

shim=$work/glcount.so
cc -O2 -shared -fPIC -o "$shim" bench/glcount/glcount.c -ldl

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
memory_mib() { awk -v k="$2" '$1 == k":" {printf "%.0f", $2 / 1024}' "/proc/$1/status"; }
counters() { cat "$1" 2>/dev/null || echo "0 0 0 0"; }

# measure CPUS COMMAND... : prints "fps cores fpcs quads fragments rss peak". $lp_threads, when
# set, is given as LP_NUM_THREADS.
lp_threads=""
measure() {
  local cpus=$1
  shift
  local out=$work/count pin=()
  local env=(env HOME="$work/home" XDG_CONFIG_HOME="$work/config" LD_PRELOAD="$shim"
             GLCOUNT_OUT="$out" vblank_mode=0)
  [ -z "$lp_threads" ] || env+=(LP_NUM_THREADS="$lp_threads")
  if [ "$cpus" != all ]; then
    pin=(taskset -c "$cpus")
    env+=(LP_NUM_THREADS="$(tr ',' '\n' <<<"$cpus" | wc -l)")
  fi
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
  local rss peak
  rss=$(memory_mib "$pid" VmRSS); peak=$(memory_mib "$pid" VmHWM)
  kill "$pid"; wait "$pid" 2>/dev/null || true

  # Fragments, in a short run of their own.
  local f0=0 f1=0 n0=0 n1=0
  if [ "$fragments" = 1 ]; then
    rm -f "$out"
    "${pin[@]}" "${env[@]}" GLCOUNT_FRAGMENTS=1 "$@" >/dev/null 2>&1 &
    pid=$!
    sleep "$warmup"
    read -r _ _ f0 n0 < <(counters "$out")
    sleep 2
    read -r _ _ f1 n1 < <(counters "$out")
    kill "$pid"; wait "$pid" 2>/dev/null || true
  fi

  awk -v s="$((s1 - s0))" -v q="$((q1 - q0))" -v c="$((c1 - c0))" -v tk="$ticks" \
      -v t0="$t0" -v t1="$t1" -v f="$((f1 - f0))" -v n="$((n1 - n0))" -v rss="$rss" \
      -v peak="$peak" 'BEGIN {
    wall = t1 - t0; cpu = c / tk
    printf "%.1f %.2f %.1f %.0f %s %s %s\n", s / wall, cpu / wall, (cpu > 0 ? s / cpu : 0),
           (s > 0 ? q / s : 0), (n > 0 ? sprintf("%.2fM", f / n / 1e6) : "-"), rss, peak }'
}

# The users' table: both programs at their defaults, each size on an X server of its own.
if [ "$users" = 1 ]; then
  printf "%s, %s, %s s measured after %s s, best of %s; both programs at their defaults\n" \
    "$(date -u '+%Y-%m-%d %H:%M UTC')" \
    "$(LC_ALL=C lscpu | awk -F: '/^Model name/ {gsub(/^ +/, "", $2); print $2; exit}') ($(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))" \
    "$seconds" "$warmup" "$repeat"
  row="%-10s %-10s %-8s %6s %6s %8s %5s %s\n"
  printf "$row" size program threads fps cores "f/cpu-s" RSS "spread cores"
  for size in $sizes; do
    start_xvfb "$size" >/dev/null || exit 1
    runs=()
    for who in $programs; do
      if [ "$who" = ours ]; then
        for t in $threads; do runs+=("ours $t"); done
      else
        runs+=("gm default")
      fi
    done
    declare -A best=() high=() cmin=() cmax=()
    for _ in $(seq "$repeat"); do
      for run in "${runs[@]}"; do
        read -r who t <<<"$run"
        lp_threads=""
        [ "$t" = saver ] || [ "$t" = default ] || lp_threads=$t
        if [ "$who" = ours ]; then
          r=$(measure all "$ours" -root "${ours_set[@]}")
        else
          r=$(measure all "$glmatrix" -root)
        fi
        read -r _ cores fpcs _ <<<"$r"
        if [ -z "${best[$run]:-}" ] || awk -v a="$fpcs" -v b="${high[$run]}" 'BEGIN {exit !(a > b)}'; then
          best[$run]=$r; high[$run]=$fpcs
        fi
        if [ -z "${cmin[$run]:-}" ] || awk -v a="$cores" -v b="${cmin[$run]}" 'BEGIN {exit !(a < b)}'; then
          cmin[$run]=$cores
        fi
        if [ -z "${cmax[$run]:-}" ] || awk -v a="$cores" -v b="${cmax[$run]}" 'BEGIN {exit !(a > b)}'; then
          cmax[$run]=$cores
        fi
      done
    done
    for run in "${runs[@]}"; do
      read -r who t <<<"$run"
      read -r fps cores fpcs _ _ rss _ <<<"${best[$run]}"
      label=sorvane3d; [ "$who" = gm ] && label=glmatrix
      printf "$row" "$size" "$label" "$t" "$fps" "$cores" "$fpcs" "$rss" "${cmin[$run]}-${cmax[$run]}"
    done
    unset best high cmin cmax
    stop_xvfb
  done
  exit 0
fi

printf "%s, %s, %s s measured after %s s, best of %s\n" "$(date -u '+%Y-%m-%d %H:%M UTC')" \
  "$(LC_ALL=C lscpu | awk -F: '/^Model name/ {gsub(/^ +/, "", $2); print $2; exit}') ($(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))" \
  "$seconds" "$warmup" "$repeat"
row="%-10s %-20s %-5s %7s %6s %8s %7s %9s %5s %5s %s\n"
printf "$row" size program cpus fps cores "f/cpu-s" quads fragments RSS peak "spread f/cpu-s"

for size in $sizes; do
  start_xvfb "$size" >/dev/null || exit 1
  for cpus in $cpu_sets; do
    for pairing in $pairings; do
      if [ "$pairing" = matched ]; then
        our_args=(--set NumLines=900 "${no_limit[@]}"); gm_args=(--density 100 --delay 0)
      else
        our_args=(); gm_args=()
      fi
      declare -A best=() low=() high=()
      for _ in $(seq "$repeat"); do
        for who in $programs; do
          if [ "$who" = ours ]; then
            r=$(measure "$cpus" "$ours" -root "${our_args[@]}")
          else
            r=$(measure "$cpus" "$glmatrix" -root "${gm_args[@]}")
          fi
          read -r _ _ fpcs _ <<<"$r"
          if [ -z "${best[$who]:-}" ] || awk -v a="$fpcs" -v b="${high[$who]}" 'BEGIN {exit !(a > b)}'; then
            best[$who]=$r; high[$who]=$fpcs
          fi
          if [ -z "${low[$who]:-}" ] || awk -v a="$fpcs" -v b="${low[$who]}" 'BEGIN {exit !(a < b)}'; then
            low[$who]=$fpcs
          fi
        done
      done
      for who in $programs; do
        read -r fps cores fpcs quads frags rss peak <<<"${best[$who]}"
        label="sorvane3d $pairing"; [ "$who" = gm ] && label="glmatrix $pairing"
        printf "$row" "$size" "$label" "$cpus" "$fps" "$cores" "$fpcs" "$quads" "$frags" "$rss" \
          "$peak" "${low[$who]}-${high[$who]}"
      done
      if [ "$programs" = "ours gm" ]; then
        read -r _ _ ours_fpcs ours_quads ours_frags _ <<<"${best[ours]}"
        read -r _ _ gm_fpcs gm_quads gm_frags _ <<<"${best[gm]}"
        awk -v a="$ours_fpcs" -v b="$gm_fpcs" -v qa="$ours_quads" -v qb="$gm_quads" \
            -v fa="${ours_frags%M}" -v fb="${gm_frags%M}" -v size="$size" -v p="$pairing" \
            -v cpus="$cpus" 'BEGIN {
          printf "%-10s %-20s %-5s ours/glmatrix: frames per CPU-second %.2f, quads %.2f", size,
                 p, cpus, (b > 0 ? a / b : 0), (qb > 0 ? qa / qb : 0)
          if (fa != "-" && fb > 0) printf ", fragments %.2f", fa / fb
          printf "\n" }'
      fi
      unset best low high
    done
  done
  stop_xvfb
done

if [ "$quick" = 0 ] && [ -x "$rain_bench" ]; then
  for size in $sizes; do
    printf "rain_bench %s, \"NumLines\" 900, llvmpipe's default threads: " "$size"
    "$rain_bench" --only "all steps" --size "$size" --frames 30 --rounds 2 | grep '^all steps:' |
      sed 's/^all steps: //'
  done
fi

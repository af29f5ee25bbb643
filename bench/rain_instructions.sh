#!/usr/bin/env bash
# Instructions a frame of each way rain_bench draws the rain in one batch (the plain batch, each of
# the batch's savings alone and all of them), counted by valgrind's callgrind over every
# thread (ours, Mesa's and llvmpipe's JIT code), two llvmpipe threads. The counts do not move with
# the load of a shared machine, so small differences between drawings can be read. Beside each
# count, the CPU milliseconds a frame of the same drawing outside valgrind (two llvmpipe threads,
# the best of three rounds): an instruction that waits on memory, as a clear or a copy of a whole
# buffer does, costs more time than its count says, so the two are read together.
#
#   bench/rain_instructions.sh [--frames N] [--lines N] [--size WxH]...
#
# Needs the Linux build ($SORVANE_BUILD_DIR, else build/linux) and valgrind (without it, it says so
# and ends with 77). About 15 minutes a size.
set -euo pipefail
cd "$(dirname "$0")/.."

frames=5 lines=900 sizes=()
while [ $# -gt 0 ]; do
  case $1 in
    --frames) frames=$2; shift ;;
    --lines) lines=$2; shift ;;
    --size) sizes+=("$2"); shift ;;
    *) sed -n "7p" "$0" >&2; exit 2 ;;
  esac
  shift
done
[ ${#sizes[@]} -gt 0 ] || sizes=(1280x720)
rain_bench=${SORVANE_BUILD_DIR:-build/linux}/bench/rain_bench
[ -x "$rain_bench" ] || { echo "no $rain_bench: build with cmake --preset linux first" >&2; exit 1; }
if ! command -v valgrind >/dev/null; then  # 77: skipped, for CTest
  echo "skipped: no valgrind here (scripts/install-deps --bench installs it)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf "%s, \"NumLines\" %s, %s frames a drawing, two llvmpipe threads\n" \
  "$(date -u '+%Y-%m-%d %H:%M UTC')" "$lines" "$frames"
for size in "${sizes[@]}"; do
  rm -f "$work"/callgrind.out*
  LP_NUM_THREADS=2 valgrind --tool=callgrind --instr-atstart=no --smc-check=all-non-file \
    --callgrind-out-file="$work/callgrind.out" "$rain_bench" --size "$size" --lines "$lines" \
    --frames "$frames" --rounds 1 --batched >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
  echo "$size"
  LP_NUM_THREADS=2 "$rain_bench" --size "$size" --lines "$lines" --frames "$((frames < 20 ? 20 : frames))" \
    --rounds 3 --batched >"$work/cpu" 2>&1 || { cat "$work/cpu" >&2; exit 1; }
  # Each dump names its drawing in its trigger line and holds its count in its totals line.
  for dump in $(ls "$work"/callgrind.out.* | sort -t. -k3 -n); do
    awk -v frames="$frames" '
      /^desc: Trigger: Client Request: / { sub(/^desc: Trigger: Client Request: /, ""); name = $0 }
      /^totals:/ { total = $2 }
      END {
        printf "%s\t%.1f\n", name, total / frames / 1e6 }' "$dump"
  done | awk -F'\t' -v cpu="$work/cpu" '
    BEGIN {  # rain_bench rows: the drawing in 16 columns, then its best CPU ms a frame
      while ((getline line < cpu) > 0) {
        drawing = substr(line, 1, 16); sub(/ +$/, "", drawing)
        split(substr(line, 17), f, " ")
        if (f[1] ~ /^[0-9.]+$/) ms[drawing] = f[1]
      } }
    { name[NR] = $1; count[NR] = $2; if ($1 == "plain batch") plain = $2 }
    END {
      printf "%-16s %18s %9s %13s\n", "drawing", "M instr. a frame", "vs plain", "CPU ms/frame"
      for (i = 1; i <= NR; ++i)
        printf "%-16s %18.1f %8.2fx %13s\n", name[i], count[i], (plain > 0 ? plain / count[i] : 0),
               (name[i] in ms ? ms[name[i]] : "-") }'
done

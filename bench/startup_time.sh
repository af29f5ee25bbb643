#!/usr/bin/env bash
# Start-up time of the Linux program: the mean wall time of N runs that only start and end it
# (--help, -c), and the shared libraries it loads. Prints figures; run by hand:
#   bench/startup_time.sh [PROGRAM] [N]      (default build/linux/sorvane3d, 200 runs)
set -euo pipefail
program=${1:-build/linux/sorvane3d}
runs=${2:-200}
export XDG_CONFIG_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
for mode in --help -c; do
  "$program" "$mode" >/dev/null  # warm the page cache
  start=$(date +%s%N)
  for _ in $(seq "$runs"); do "$program" "$mode" >/dev/null; done
  end=$(date +%s%N)
  awk -v t=$((end - start)) -v n="$runs" -v m="$mode" \
    'BEGIN { printf "%-7s %.2f ms a start (mean of %d)\n", m, t / n / 1e6, n }'
done
echo "shared libraries loaded: $(ldd "$program" | wc -l)" \
  "($(ldd "$program" | grep -ciE 'llvm|osmesa') of them LLVM or OSMesa)"

#!/usr/bin/env bash
# The include direction of the portable core: common/ includes nothing of ours beyond itself,
# settings/ only common/, and the scene (rain/, camera/, overlay/, pictures/) nothing of host/.
# Each platform's adapters (src/*/win32, src/*/linux) and the hosts stand above all of them.
# Ends non-zero, naming the lines, when a file reaches upwards.
set -euo pipefail
src=${SORVANE_SOURCE_DIR:?}/src
status=0
check() {  # folder, allowed-pattern (extended regex of the included top folders)
  local folder=$1 allowed=$2 hits
  hits=$(find "$src/$folder" -maxdepth 1 -name '*.h' -o -maxdepth 1 -name '*.cpp' |
         xargs grep -nE '^#include "[a-z_]+/' | grep -vE "#include \"($allowed)/" || true)
  if [ -n "$hits" ]; then
    echo "FAIL: $folder/ includes from above it:"
    echo "$hits"
    status=1
  else
    echo "ok: $folder/ includes only $allowed"
  fi
}
check common 'common'
check settings 'common|settings'
for scene in rain camera overlay pictures; do
  check "$scene" 'common|settings|rain|camera|overlay|pictures'
done
exit "$status"

#!/usr/bin/env bash
# The saver never asks the system to stay awake: Sorvane3D.scr's import table names none of the
# calls that hold the display or the machine on, nor does the file hold their names for a
# GetProcAddress. The imports it must have are checked too, so that an import table read wrong
# cannot pass.
#
#   scr_imports.sh <Sorvane3D.scr> [objdump]
set -euo pipefail
scr=${1:?usage: scr_imports.sh <Sorvane3D.scr> [objdump]}
objdump=${2:-x86_64-w64-mingw32-objdump}
forbidden=(SetThreadExecutionState PowerCreateRequest PowerSetRequest PowerClearRequest)
expected=(SwapBuffers RegisterPowerSettingNotification UnregisterPowerSettingNotification
  GetSystemPowerStatus EnumDisplaySettingsW)

# "DLL Name: X" opens each DLL's list; its functions follow as "<address> <hint> <name>".
imports=$("$objdump" -p "$scr" | awk '
  /^\tDLL Name: / { dll = $3; next }
  /^The / { dll = "" }
  dll != "" && /^\t[0-9a-f]+\t/ { print dll, $3 }')
failures=0
for name in "${expected[@]}"; do
  if grep -q " $name\$" <<<"$imports"; then
    echo "ok: imports $name"
  else
    echo "FAIL: $name is not among the imports"; failures=$((failures + 1))
  fi
done
for name in "${forbidden[@]}"; do
  if grep -q " $name\$" <<<"$imports"; then
    echo "FAIL: imports $name ($(grep " $name\$" <<<"$imports" | cut -d' ' -f1))"
    failures=$((failures + 1))
  elif grep -aqF "$name" "$scr"; then
    echo "FAIL: the file holds the name $name (a run-time lookup?)"; failures=$((failures + 1))
  else
    echo "ok: no $name"
  fi
done
echo "$(wc -l <<<"$imports") imports read"
exit $((failures > 0))

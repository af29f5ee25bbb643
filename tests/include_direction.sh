#!/usr/bin/env bash
# The include direction of src/: one line per folder saying which folders the files directly in it
# may include. Checks every quoted include of ours against its folder's line, that every folder
# has a line, and that the lines themselves form no cycle. Ends non-zero, naming the lines, when any of that fails.
set -euo pipefail
src=${SORVANE_SOURCE_DIR:?}/src

# folder: what it may include besides itself
declare -A may=(
  [common]=""
  [common/win32]=""
  [settings]="common"
  [camera]="common settings"
  [overlay]="common settings"
  [pictures]="common settings overlay"
  [rain]="common settings camera pictures"
  [host]="common settings camera overlay pictures rain"
  [camera/linux]="common camera"
  [pictures/linux]="common pictures"
  [rain/linux]="common rain"
  [settings/linux]="common settings"
  [host/linux]="common settings camera overlay pictures rain host camera/linux pictures/linux rain/linux settings/linux"
  [camera/win32]="common common/win32 camera"
  [pictures/win32]="common common/win32 pictures"
  [rain/win32]="common common/win32 rain"
  [settings/win32]="common common/win32 settings rain/win32"
  [host/win32]="common common/win32 settings camera overlay pictures rain host camera/win32 pictures/win32 rain/win32 settings/win32"
)

status=0
fail() {
  echo "FAIL: $*"
  status=1
}

allowed() {  # folder, included path
  local folder=$1 path=$2 target
  [ "$(dirname "$path")" = "$folder" ] && return 0
  for target in ${may[$folder]}; do
    [ "$(dirname "$path")" = "$target" ] && return 0
  done
  return 1
}

while IFS= read -r dir; do
  folder=${dir#"$src"/}
  if [ -z "${may[$folder]+set}" ]; then
    fail "src/$folder/ has no line in the table"
    continue
  fi
  bad=""
  while IFS= read -r hit; do
    path=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${hit#*:*:}")
    case $path in */*) ;; *) continue ;; esac  # generated or local headers
    allowed "$folder" "$path" || bad+="$hit"$'\n'
  done < <(find "$dir" -maxdepth 1 \( -name '*.h' -o -name '*.cpp' \) -print0 |
           xargs -0 -r grep -nH '^#include "' || true)
  if [ -n "$bad" ]; then
    fail "src/$folder/ includes what its line does not allow (${may[$folder]:-nothing}):"
    printf '%s' "$bad"
  else
    echo "ok: src/$folder/"
  fi
done < <(find "$src" -mindepth 1 -type d | sort)

# The table as a graph: tsort finds any loop.
edges=$(for folder in "${!may[@]}"; do
          for target in ${may[$folder]}; do echo "$folder $target"; done
          echo "$folder $folder"
        done)
if ! loop=$(tsort <<<"$edges" 2>&1 >/dev/null) || [ -n "$loop" ]; then
  fail "the table has a cycle:"
  echo "$loop"
else
  echo "ok: the table has no cycle"
fi
exit "$status"

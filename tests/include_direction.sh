#!/usr/bin/env bash
# The include direction of src/: one line per folder saying which folders (or, for a header that
# stands apart from its folder, which single files) the files directly in it may include. Checks
# every quoted include of ours against its folder's line, that every folder has a line, and that
# the lines themselves form no cycle. Ends non-zero, naming the lines, when any of that fails.
set -euo pipefail
src=${SORVANE_SOURCE_DIR:?}/src

# folder: what it may include besides itself
# The Windows adapters reach <windows.h> through host/win32/windows_api.h, a header with no
# include of ours, for now.
declare -A may=(
  [common]=""
  [settings]="common"
  [camera]="common settings"
  [overlay]="common settings"
  [pictures]="common settings camera overlay"
  [rain]="common settings camera overlay pictures"
  [host]="common settings camera overlay pictures rain"
  [camera/linux]="common camera"
  [pictures/linux]="common pictures"
  [rain/linux]="common rain"
  [settings/linux]="common settings"
  [host/linux]="common settings camera overlay pictures rain host camera/linux pictures/linux rain/linux settings/linux"
  [camera/win32]="common camera host/win32/windows_api.h"
  [pictures/win32]="common pictures host/win32/windows_api.h"
  [rain/win32]="common rain host/win32/windows_api.h"
  [settings/win32]="common settings rain/win32 host/win32/windows_api.h"
  [host/win32]="common settings camera overlay pictures rain host camera/win32 pictures/win32 rain/win32 settings/win32"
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
    case $target in
      *.h) [ "$path" = "$target" ] && return 0 ;;
      *) [ "$(dirname "$path")" = "$target" ] && return 0 ;;
    esac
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

# A single file in the table stands for itself alone, so it must include nothing of ours.
for target in $(printf '%s\n' "${may[@]}" | tr ' ' '\n' | grep '\.h$' | sort -u); do
  if grep -q '^#include "' "$src/$target"; then
    fail "src/$target stands alone in the table but includes:"
    grep -n '^#include "' "$src/$target"
  fi
done

# The table as a graph, a file standing for itself: tsort finds any loop.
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

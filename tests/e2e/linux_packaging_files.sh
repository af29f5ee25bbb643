#!/usr/bin/env bash
# The files that describe the program to its desktops agree with it: every option of --help is
# in the man page, and every option the xscreensaver page can write is one the program takes.
source "$(dirname "$0")/linux_lib.bash"
MAN="$SORVANE_SOURCE_DIR/packaging/sorvane3d.6"
XML="$SORVANE_SOURCE_DIR/packaging/sorvane3d.xml"
unset DISPLAY

echo "== every option of --help is in the man page"
man_text=$(mandoc -Tascii "$MAN" | col -b)
for option in $("$SAVER" --help | grep -oE -- '(^| )-(-\[no-\]|-)?[a-z0-9][a-z0-9-]*' | sort -u); do
  case "$option" in
    --\[no-\]*) words=("--${option#--\[no-\]}" "--no-${option#--\[no-\]}") ;;
    *) words=("$option") ;;
  esac
  for word in "${words[@]}"; do
    check "the man page has $word" grep -qe "$word" <<<"$man_text"
  done
done

echo "== every option the xscreensaver page writes is taken"
takes() { "$SAVER" "$@" --help >/dev/null; }  # a bad word ends with 2 or 255 before --help
# Each arg, arg-set and arg-unset, with a value that fits its kind for the % of sliders and texts.
while read -r arg; do
  value=42
  case "$arg" in
    --color* | --highlight* | --background*) value='#123456' ;;
    --count-to*) value=2030-06-15 ;;
    --message* | --picture-folder*) value="some words" ;;
    --numlines*) value=800 ;;
  esac
  read -r -a words <<<"${arg//%/X}"
  words=("${words[@]/X/$value}")
  check "sorvane3d takes ${words[*]}" takes "${words[@]}"
done < <(grep -oE 'arg(-set|-unset)?="[^"]*"' "$XML" | sed 's/^[^"]*"//; s/"$//')
finish

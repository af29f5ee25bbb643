#!/usr/bin/env bash
# The Linux program with a picture folder whose file reads hang (hung_folder.py, a FUSE file
# system whose reads are never answered, as on a network share gone quiet): frames keep coming
# while the folder's picture is being read, and SIGTERM still ends the saver within 1 s.
source "$(dirname "$0")/linux_lib.bash"

if [ "$(id -u)" -ne 0 ] || [ ! -c /dev/fuse ]; then
  echo "skipped: mounting the hung folder needs root and /dev/fuse"
  exit 77
fi
mkdir "$WORK/hung"
python3 "$(dirname "$0")/hung_folder.py" "$WORK/hung" "$WORK/reads.log" \
  >"$WORK/fuse.out" 2>"$WORK/fuse.err" &
fuse_pid=$!
# The server is a background job, so it is ended first at exit; the mount then goes too.
at_exit "umount -l '$WORK/hung' 2>/dev/null"
for _ in $(seq 1 50); do
  grep -qx ready "$WORK/fuse.out" 2>/dev/null && break
  still_running "$fuse_pid" || break
  sleep 0.1
done
if ! grep -qx ready "$WORK/fuse.out" 2>/dev/null; then
  rc=0
  wait "$fuse_pid" || rc=$?
  if [ "$rc" = 77 ]; then
    echo "skipped: the hung folder cannot be mounted here: $(cat "$WORK/fuse.err")"
    exit 77
  fi
  check "the hung folder is mounted" false
  finish
fi
check "the hung folder lists its picture" [ -f "$WORK/hung/x.jpg" ]

# Every picture from the folder, the first one asked for as the rain starts.
write_settings "Show My Pics=1
Show Only My Pics=1
Picture Path=$WORK/hung/
"
start_xvfb || exit 1

"$SAVER" -window 2>"$WORK/saver.err" &
pid=$!
window=$(wait_window_named "Sorvane 3D")
check "-window made its window" [ -n "$window" ]
asked=""
for _ in $(seq 1 100); do
  if grep -q read "$WORK/reads.log" 2>/dev/null; then asked=1; break; fi
  sleep 0.1
done
check "the saver reads the folder's picture, and the read hangs" [ -n "$asked" ]
sleep 0.5
screenshot blocking-first "$window"
sleep 2
screenshot blocking-second "$window"
changed=$(/usr/bin/compare -metric AE "$SHOTS/blocking-first.png" "$SHOTS/blocking-second.png" \
  null: 2>&1 || true)
echo "  pixels changed over 2 s: $changed"
check "frames keep coming while the read hangs" [ "${changed%% *}" -gt 1000 ]
check "... and they draw the rain" share_at_most "$SHOTS/blocking-second.png" 1024x768+0+0 \
  "$BACKGROUND_HEX" 0.995

started=$(date +%s%N)
kill -TERM "$pid"
wait_exit_tenths "$pid" 50; rc=$?
took=$(( ($(date +%s%N) - started) / 1000000 ))
check "SIGTERM ends the saver with 0 (got $rc)" [ "$rc" = 0 ]
check "... within 1 s (took $took ms)" [ "$took" -le 1000 ]
[ "$rc" = 0 ] || sed 's/^/  stderr: /' "$WORK/saver.err"

finish

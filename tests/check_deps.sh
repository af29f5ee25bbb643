#!/usr/bin/env bash
# scripts/check-deps against this build: it passes with today's install-deps, and with the list of
# 26475a5, which had lost libosmesa6-dev, it fails and names the package and a file used from it.
set -u
source=${SORVANE_SOURCE_DIR:?}
build=${SORVANE_BUILD_DIR:?}
status=0

if out=$("$source/scripts/check-deps" "$build" 2>&1); then
  echo "ok: today's list covers the build: $out"
else
  echo "FAIL: today's list does not cover the build:"; echo "$out"; status=1
fi

out=$("$source/scripts/check-deps" --install-deps "$source/tests/fixtures/deps/install-deps-26475a5" \
  "$build" 2>&1)
rc=$?
if [ "$rc" = 1 ] && grep -q '^check-deps: libosmesa6-dev .*/usr/include/GL/osmesa.h' <<<"$out"; then
  echo "ok: 26475a5's list fails (exit 1), naming libosmesa6-dev and osmesa.h"
else
  echo "FAIL: 26475a5's list gave exit $rc, wanted 1 naming libosmesa6-dev and osmesa.h:"
  echo "$out"; status=1
fi
exit "$status"

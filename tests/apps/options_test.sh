#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window program's own options: --version and --help answer without a
# display; an unknown option is refused instead of being opened as a file.
set -euo pipefail
PROGRAM=$1 VERSION=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
export HOME=$TMP XDG_CONFIG_HOME=$TMP/config

out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$PROGRAM" --version) || fail "--version failed"
[[ "$out" == "gridtint $VERSION" ]] || fail "--version printed '$out'"
for opt in --help -h; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$PROGRAM" "$opt") || fail "$opt failed"
  [[ "$out" == Usage:\ gridtint* && "$out" == *--version* ]] || fail "$opt printed '$out'"
done

# Reaching the toolkit: an unknown option gives status 2 and no window.
set +e
QT_QPA_PLATFORM=offscreen "$PROGRAM" --versoin > "$TMP/out" 2> "$TMP/err" < /dev/null
status=$?
set -e
[[ $status == 2 ]] || fail "an unknown option gave status $status"
grep -q "gridtint: unknown option '--versoin'" "$TMP/err" || fail "no message for an unknown option: $(cat "$TMP/err")"
echo ok

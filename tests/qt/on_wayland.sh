#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on Qt's Wayland platform, against a compositor of its own:
# weston's headless backend, on a socket in a runtime folder made for this
# run and removed after it. Where weston or Qt's Wayland platform is not
# installed, or the compositor does not come up, it skips (status 77).
# Usage: on_wayland.sh COMMAND [ARGUMENT...]
set -euo pipefail
skip() { echo "on_wayland: $*; skipped" >&2; exit 77; }
command -v weston > /dev/null || skip "no weston"
plugins=$(find /usr/lib /usr/local/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' -print -quit 2>/dev/null || true)
[ -n "$plugins" ] || skip "no Wayland platform for Qt 6"

runtime=$(mktemp -d)
chmod 700 "$runtime"
socket=gridtint-$$
weston_pid=""
cleanup() {
    [ -n "$weston_pid" ] && kill "$weston_pid" 2> /dev/null && wait "$weston_pid" 2> /dev/null || true
    rm -rf "$runtime"
}
trap cleanup EXIT
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
    --width=1280 --height=800 > "$runtime/weston.log" 2>&1 &
weston_pid=$!
# Up once its socket is there; a compositor that ended first cannot come.
for _ in $(seq 600); do
    [ -S "$runtime/$socket" ] && break
    kill -0 "$weston_pid" 2> /dev/null || { cat "$runtime/weston.log" >&2; weston_pid=""; skip "weston did not start"; }
    sleep 0.05
done
[ -S "$runtime/$socket" ] || skip "weston's socket did not appear"

status=0
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland "$@" || status=$?
exit "$status"

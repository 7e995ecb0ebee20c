#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Help > gridtint manual on a virtual X server: the menu shows the item, and
# choosing it hands the manual the build made to the desktop's opener
# (xdg-open, here a stand-in on PATH that notes what it was given). The
# About box is photographed with its home line.
# Usage: help_manual_test.sh PROGRAM SOURCE_DIR MANUAL [FOLDER for the screenshots]
set -euo pipefail
prog=$1
src=$2
manual=$3
shots=${4:-}
source "$src/tests/apps/xsetup.sh"
scratch_folder "$src/examples/default.gcnf"
[ -z "$shots" ] || trap 'cp -f "$work"/*.png "$shots"/ 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

mkdir bin
cat > bin/xdg-open <<'OPENER'
#!/bin/sh
printf '%s\n' "$@" > "$OPENED.part" && mv "$OPENED.part" "$OPENED"
OPENER
chmod +x bin/xdg-open
export PATH="$work/bin:$PATH" OPENED="$work/opened"

cat > drive.sh <<'DRIVE'
set -euo pipefail
prog=$1
manual=$3
fail() { echo "help test: $*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }
source "$2"

"$prog" > run.log 2>&1 &
pid=$!
main=$(await gridtint)
press "$main" alt+h
snap help-menu painted
press "$main" m
for _ in $(seq 600); do
    [ -f "$OPENED" ] && break
    sleep 0.1
done
[ -f "$OPENED" ] || fail "Help > gridtint manual started no opener"
got=$(cat "$OPENED")
[ "$got" = "file://$manual" ] || fail "the opener was given '$got', not file://$manual"

press "$main" alt+h a
about=$(await 'About gridtint')
snap about painted
press "$about" Return
gone 'About gridtint' || fail "the About box stayed"
press "$main" ctrl+q
ended "$pid" || fail "the program did not end"
echo ok
DRIVE
on_virtual_x 1024x768 bash drive.sh "$prog" "$src/tests/apps/xdrive.sh" "$manual"

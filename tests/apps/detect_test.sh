#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# File > Open of a three-column file at the start settings (four fields a
# line, one header line: the bundled configuration's) in the window, on a virtual X server: the Data
# file settings dialog says in one line where the file differs from its
# boxes, Detect fills them from the file and says what it found, and one
# Return per dialog then shows the map. Ctrl+Q ends it. With SHOTS=DIR the
# two pictures of the dialog are kept there.
# Usage: detect_test.sh PROGRAM SOURCE_DIR
set -euo pipefail
prog=$1
src=$2
shots=${SHOTS:-}
source "$src/tests/apps/xsetup.sh"
scratch_folder "$src/examples/default.gcnf"
# The example's grid in three fields: x, y and z.
awk '{ print $1, $2, $3 }' "$src/examples/test3col.dat" > test3col.dat

cat > drive.sh <<'DRIVE'
set -euo pipefail
prog=$1
fail() { echo "detect test: $*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }
source "$2"
pixel() { convert "$1" -format "%[hex:u.p{$2,$3}]" info: | cut -c1-6; }
map_shown() { [ "$(pixel "$1" 600 300)" != "FFFFFF" ] && [ "$(pixel "$1" 600 300)" != "EFEFEF" ]; }
# click WINDOW X Y: a left click at X, Y of the window's client area, given
# in the dialog template's units of its width W and height H.
click_at() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + WIDTH * $2 / $4)) $((Y + HEIGHT * $3 / $5)) click 1
}

"$prog" > program.log 2>&1 &
pid=$!
main=$(await gridtint)
press "$main" ctrl+o
press "$(await 'Open data file')" Return
dialog=$(await 'Data file settings')
snap disagreement
# Detect, the button beside the no-data box.
click_at "$dialog" 266 175 298 232
sleep 0.3
snap detected
[ "$(compare -metric AE disagreement.png detected.png null: 2>&1 || true)" != "0" ] \
    || fail "Detect changed nothing in the dialog"
press "$dialog" Return
press "$(await Data)" Return
await 'test3col.dat - gridtint' > /dev/null
xdotool mousemove 200 700
snap opened map_shown
map_shown opened.png || fail "no color map after Detect"
press "$main" ctrl+q
ended "$pid" || fail "Ctrl+Q did not end the program"
echo "detect test: the dialog said where the file differs, Detect filled it, and the map showed"
DRIVE

on_virtual_x 1280x800 bash drive.sh "$prog" "$src/tests/apps/xdrive.sh"
if [ -n "$shots" ]; then cp disagreement.png detected.png opened.png "$shots/"; fi

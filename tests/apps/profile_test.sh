#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A profile in the window program on a virtual X server: opens the bundled
# example with Ctrl+O, draws a line over the map with Shift and a drag, and
# looks for the "Profile" pane's curve on the screen while dragging and
# after the release; a plain click then still shows the point box. Ctrl+Q
# ends it. Usage: profile_test.sh PROGRAM SOURCE_DIR
set -euo pipefail
prog=$1
src=$2
source "$src/tests/apps/xsetup.sh"
scratch_folder "$src/examples/test3col.dat" "$src/examples/default.gcnf"

cat > drive.sh <<'DRIVE'
set -euo pipefail
prog=$1
fail() { echo "profile test: $*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }
source "$2"

# The pixels of the curve's color (kProfileCurveColor) in a screenshot.
curve() { convert "$1" -fill black +opaque '#1f4fd0' -fill white -opaque '#1f4fd0' -format '%[fx:round(mean*w*h)]' info:; }
differ() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" != "0" ]; }

"$prog" > program.log 2>&1 &
pid=$!
main=$(await gridtint)
snap start painted
xdotool mousemove 200 750
open_the_example "$main" ctrl+o
has_map() { [ "$(convert "$1" -format %k info:)" -ge 100 ]; }
snap before has_map
[ "$(convert before.png -format %k info:)" -ge 100 ] || fail "no color map on the screen"
[ "$(curve before.png)" -eq 0 ] || fail "a curve before any line was drawn"
xdotool search --onlyvisible --name '^Profile$' >/dev/null 2>&1 && fail "the Profile pane shows before a line is drawn"

# The map lies at (401, 100) on this screen, 512 x 512.
xdotool mousemove 430 580 keydown shift
xdotool mousedown 1
for x in 450 480 520 560 600; do xdotool mousemove "$x" $((1010 - x)); sleep 0.1; done
curve_of() { [ "$(curve "$2")" -ge "$1" ]; }
snap dragging curve_of 50
[ "$(curve dragging.png)" -ge 50 ] || fail "no curve while dragging ($(curve dragging.png) pixels)"
for x in 650 700 750 800 880; do xdotool mousemove "$x" $((1010 - x)); sleep 0.1; done
pane() { convert "$1" -crop 1280x230+0+620 +repage "$2"; }
pane_moved() { pane "$1" "$1-pane.png"; ! same dragging-pane.png "$1-pane.png"; }
pane dragging.png dragging-pane.png
snap longer pane_moved
xdotool mouseup 1 keyup shift
# The line over the map: black where it crosses the middle of the drag.
pixel() { convert "$1" -crop "1x1+$2+$3" -format '%[hex:u.p{0,0}]' info:; }
drawn() { curve_of 100 "$1" && [ "$(pixel "$1" 655 355)" = "000000" ]; }
snap drawn drawn
n=$(curve drawn.png)
[ "$n" -ge 100 ] || fail "no curve after the release ($n pixels)"
pane longer.png longer-pane.png
differ dragging-pane.png longer-pane.png || fail "the curve did not follow the pointer"
[ "$(pixel drawn.png 655 355)" = "000000" ] || fail "no line over the map ($(pixel drawn.png 655 355))"

# A plain click still picks a point; the line and the curve stay.
xdotool mousemove 700 250 click 1
boxed() { curve_of 100 "$1" && ! same drawn.png "$1"; }
snap clicked boxed
[ "$(curve clicked.png)" -ge 100 ] || fail "the curve went away after a plain click"
differ drawn.png clicked.png || fail "a plain click showed no point box"

press "$main" ctrl+q
ended "$pid" || fail "Ctrl+Q did not end the program"
wait "$pid" || fail "the program ended with status $?"
echo "profile test: curve of $n pixels"
DRIVE

on_virtual_x 1280x900 bash drive.sh "$prog" "$src/tests/apps/xdrive.sh"

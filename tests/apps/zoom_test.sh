#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Zoom and pan in the window program on a virtual X server: opens the
# bundled example with Ctrl+O, turns the wheel over the map, drags it, and
# checks that the map and its axis labels changed and that Home brings the
# first picture back; Ctrl+Q ends it. Usage: zoom_test.sh PROGRAM SOURCE_DIR
set -euo pipefail
prog=$1
src=$2
source "$src/tests/apps/xsetup.sh"
scratch_folder "$src/examples/test3col.dat" "$src/examples/default.gcnf"

cat > drive.sh <<'DRIVE'
set -euo pipefail
prog=$1
fail() { echo "zoom test: $*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }
source "$2"

"$prog" > program.log 2>&1 &
pid=$!
main=$(await gridtint)
snap start painted
xdotool mousemove 200 700
open_the_example "$main" ctrl+o
# The map lies at (401, 100) on this screen, 512 x 512; the labels of the
# horizontal axis below it, those of the vertical axis left of it.
map() { convert "$1" -crop 512x512+401+100 +repage "$2"; }
labels() { convert "$1" \( -clone 0 -crop 560x40+380+618 \) \( -clone 0 -crop 80x540+320+90 \) -delete 0 -append +repage "$2"; }
differ() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" != "0" ]; }
# shot NAME [CHECK...]: the screenshot NAME.png once CHECK holds (see snap),
# with its map and its labels cut out.
shot() { snap "$@"; map "$1.png" "$1-map.png"; labels "$1.png" "$1-labels.png"; }
# Checks of a screenshot against an earlier one's map and labels.
moved_from() { map "$2" "$2-cut.png"; labels "$2" "$2-cutl.png"; ! same "$1-map.png" "$2-cut.png" && ! same "$1-labels.png" "$2-cutl.png"; }
back_at() { map "$2" "$2-cut.png"; labels "$2" "$2-cutl.png"; same "$1-map.png" "$2-cut.png" && same "$1-labels.png" "$2-cutl.png"; }
has_map() { [ "$(convert "$1" -crop 512x512+401+100 -format %k info:)" -ge 100 ]; }
shot first has_map
[ "$(convert first-map.png -format %k info:)" -ge 100 ] || fail "no color map on the screen"

xdotool mousemove 600 250
xdotool click --repeat 3 --delay 150 4
shot zoomed moved_from first
differ first-map.png zoomed-map.png || fail "the wheel did not change the map"
differ first-labels.png zoomed-labels.png || fail "the wheel did not change the axis labels"

xdotool mousemove 600 250 mousedown 1
for x in 620 640 660 680 700; do xdotool mousemove "$x" 280; sleep 0.1; done
xdotool mouseup 1
shot panned moved_from zoomed
differ zoomed-map.png panned-map.png || fail "dragging did not pan the map"
differ zoomed-labels.png panned-labels.png || fail "dragging did not change the axis labels"

xdotool mousemove 200 700
press "$main" Home
shot home back_at first
differ first-map.png home-map.png && fail "Home did not bring the first map back"
differ first-labels.png home-labels.png && fail "Home did not bring the first labels back"

press "$main" ctrl+q
ended "$pid" || fail "Ctrl+Q did not end the program"
wait "$pid" || fail "the program ended with status $?"
echo "zoom test: zoomed, panned and back home"
DRIVE

on_virtual_x 1280x800 bash drive.sh "$prog" "$src/tests/apps/xdrive.sh"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fit to window on a low screen, for real on a virtual X server of
# 1024 x 600: opens the bundled example, clicks a point, draws a profile
# line (the Profile pane docks below the map), makes the pane taller, then
# View > "Fit to window". The whole picture must then fit: the color scale
# down to its bottom outline is on the screen and no scroll bar is left.
# The pick and the line stay on their data: the point box's swatch shows
# the map's color where the clicked data point lies on the smaller map, and
# the line runs through its middle's data point; a wheel zoom then moves
# the box with its data point. Ctrl+Q ends it.
# Usage: fit_test.sh PROGRAM SOURCE_DIR [FOLDER for the screenshots]
set -euo pipefail
prog=$1
src=$2
shots=${3:-}
source "$src/tests/apps/xsetup.sh"
scratch_folder "$src/examples/test3col.dat" "$src/examples/default.gcnf"
[ -z "$shots" ] || trap 'cp -f "$work"/*.png "$shots"/ 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

cat > drive.sh <<'DRIVE'
set -euo pipefail
prog=$1
fail() { echo "fit test: $*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }
source "$2"

pixel() { convert "$1" -crop "1x1+$2+$3" -format '%[hex:u.p{0,0}]' info:; }
# The pixels of one column from y0 on, one hex color a line.
column() { convert "$1" -crop "1x$4+$2+$3" -depth 8 txt:- | awk -F'#' 'NR > 1 { print substr($2, 1, 6) }'; }
curve() { convert "$1" -fill black +opaque '#1f4fd0' -fill white -opaque '#1f4fd0' -format '%[fx:round(mean*w*h)]' info:; }

# The view's client area starts at (1, 50) on this screen and the map at
# (400, 50) in it: the frame's top row is the first black pixel below the
# header in the column x = 600, and runs over the map's width plus one.
frame_top() { column "$1" 600 50 500 | awk '$1 == "000000" && !top { top = NR + 49 } END { print top }'; }
map_width() {
    local y=$2
    convert "$1" -crop "700x1+401+$y" -depth 8 txt:- |
        awk -F'#' 'NR > 1 && substr($2, 1, 6) != "000000" && !w { w = NR - 3 } END { print w }'
}
# True when the color scale shows whole: down the middle of its strip, the
# top outline, the ramp, then the bottom outline below a red bottom row.
whole_scale() {
    local top width x
    top=$(frame_top "$1") || return 1
    [ -n "$top" ] || return 1
    width=$(map_width "$1" "$top")
    x=$((401 + width - 1 + 30 + 15))
    column "$1" "$x" "$top" $((600 - top)) |
        awk 'NR == 1 { open = $1 == "000000" } NR > 1 && open && $1 == "000000" { whole = prev == "FF0000"; open = 0 }
             { prev = $1 } END { exit !whole }'
}
# True when no vertical scroll bar stands beside the view: the column at
# the screen's right edge is white paper from the map's top down 150 rows.
no_vertical_bar() {
    local top
    top=$(frame_top "$1")
    [ "$(convert "$1" -crop "3x150+1016+$top" -format '%[fx:minima]' info:)" = "1" ]
}
# shot_until NAME TEST: screenshots until TEST NAME.png holds, within 30 s.
shot_until() {
    for _ in $(seq 150); do
        import -window root "$1.png"
        "$2" "$1.png" && return 0
        sleep 0.2
    done
    fail "$3"
}
map_shown() { [ "$(pixel "$1" 600 300)" != "FFFFFF" ] && [ "$(pixel "$1" 600 300)" != "EFEFEF" ]; }
pane_shown() { [ "$(curve "$1")" -ge 100 ]; }
fitted() { whole_scale "$1" && no_vertical_bar "$1"; }

"$prog" > program.log 2>&1 &
pid=$!
main=$(await gridtint)
xdotool mousemove 200 560
open_the_example "$main" ctrl+o
shot_until opened map_shown "no color map on the screen"
no_vertical_bar opened.png && fail "no scroll bar beside a 512-pixel map on a 600-pixel screen"

# A click at map cell (99, 412); the box's swatch (5..15, 70..80 in the
# view) takes the color under it.
swatch() { pixel "$1" 11 125; }
xdotool mousemove 500 200 click 1
picked() { [ "$(swatch "$1")" = "$(pixel "$1" 500 200)" ]; }
shot_until clicked picked "the point box's swatch does not show the clicked color"

# A profile line across the upper map, from cell (49, 462) to (299, 337);
# the pane docks below it.
xdotool mousemove 450 150 keydown shift mousedown 1
for x in 500 550 600 650 700; do xdotool mousemove "$x" $((150 + (x - 450) / 2)); done
xdotool mouseup 1 keyup shift
shot_until profiled pane_shown "no Profile pane after a Shift drag"
# A taller pane (its separator dragged up from y = 375): the view is left
# too low for the scale's 250 pixels beside any map.
xdotool mousemove 512 375 mousedown 1
for y in 360 340 320 300 290; do xdotool mousemove 512 "$y"; done
xdotool mouseup 1

press "$main" alt+v f
shot_until fitted fitted "the picture does not fit the window after Fit to window"
top=$(frame_top fitted.png)
width=$(map_width fitted.png "$top")
# The map's height: its frame's bottom row is the first black pixel below
# the top in the column of map column 1.
height=$(column fitted.png 402 $((top + 1)) $((600 - top - 1)) | awk '$1 == "000000" && !h { h = NR } END { print h }')
[ -n "$height" ] || fail "no map frame after the fit"
# near X Y COLOR: a pixel within one of (X, Y) has COLOR.
near() {
    for dy in -1 0 1; do for dx in -1 0 1; do
        [ "$(pixel fitted.png $(($1 + dx)) $(($2 + dy)))" = "$3" ] && return 0
    done; done
    return 1
}
# Map cell (j, i) of the 512 x 512 map lies at (j * width / 512, i * height
# / 512) of the fitted one, on the screen at x = 401 + j', y = top + height - i'.
at_x() { echo $((401 + ($1 * width + 256) / 512)); }
at_y() { echo $((top + height - ($1 * height + 256) / 512)); }
color=$(swatch fitted.png)
[ "$color" != "FFFFFF" ] || fail "the point box lost its value after the fit"
near "$(at_x 99)" "$(at_y 412)" "$color" ||
    fail "the swatch ($color) is not the map's color at the clicked data point ($(at_x 99), $(at_y 412))"
near "$(at_x 174)" "$(at_y 400)" 000000 ||
    fail "the profile line does not run through its middle's data point ($(at_x 174), $(at_y 400))"

# A wheel notch over the map's middle P zooms in by 1.25 about it: the
# picked data point moves from Q to P + 1.25 (Q - P), and the box follows it.
px=$((401 + width / 2)); py=$((top + height / 2))
qx=$(at_x 99); qy=$(at_y 412)
xdotool mousemove "$px" "$py" click 4
zx=$((px + (qx - px) * 5 / 4)); zy=$((py + (qy - py) * 5 / 4))
follows() {
    local c
    [ "$(compare -metric AE -crop "${width}x${height}+401+$((top + 1))" fitted.png "$1" null: 2>&1 || true)" != "0" ] ||
        return 1
    c=$(swatch "$1")
    [ "$c" != "FFFFFF" ] || return 1
    for dy in -1 0 1; do for dx in -1 0 1; do
        [ "$(pixel "$1" $((zx + dx)) $((zy + dy)))" = "$c" ] && return 0
    done; done
    return 1
}
shot_until zoomed follows "the point box does not follow its data point into the zoom (expected near $zx, $zy)"

press "$main" ctrl+q
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "Ctrl+Q did not end the program"
wait "$pid" || fail "the program ended with status $?"
echo "fit test: the map fitted at $width x $height, scale and all; the pick and the line stayed on their data"
DRIVE

on_virtual_x 1024x600 bash drive.sh "$prog" "$src/tests/apps/xdrive.sh"

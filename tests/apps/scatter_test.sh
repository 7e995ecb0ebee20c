#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Scattered points gridded linearly, for real on a virtual X server: 300
# points in a disc, opened through the Data dialog with the linear method
# set in the configuration file. The map's corners, outside the points'
# hull, are holes (the no-data color); a click in the middle is an
# interpolated node, and the point box names its triangle on three more
# lines than the classic six.
# Usage: scatter_test.sh PROGRAM SOURCE_DIR [FOLDER for the screenshots]
set -euo pipefail
prog=$1
src=$2
shots=${3:-}
source "$src/tests/apps/xsetup.sh"
scratch_folder "$src/examples/default.gcnf"
[ -z "$shots" ] || trap 'cp -f "$work"/*.png "$shots"/ 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
printf 'gridMethod = 1\nnoDataColor = 0xC0C0C0\n' >> default.gcnf
awk 'BEGIN { srand(33); print "x y z w"; n = 0
             while (n < 300) { x = 2 * rand() - 1; y = 2 * rand() - 1
                               if (x * x + y * y > 1) continue
                               printf "%.6f %.6f %.6f 0\n", x, y, 100 + 40 * x * x - 30 * y; n++ } }' > test3col.dat

cat > drive.sh <<'DRIVE'
set -euo pipefail
prog=$1
fail() { echo "scatter test: $*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }
source "$2"
pixel() { convert "$1" -crop "1x1+$2+$3" -format '%[hex:u.p{0,0}]' info:; }
# Dark (text) pixels in a band of the point box, left of the map.
ink() { convert "$1" -crop "$4x$5+$2+$3" -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:; }

# The view's client area starts at (1, 50) on this screen and the map at
# (400, 50) in it, 512 pixels square.
map_shown() { [ "$(pixel "$1" 657 306)" != "FFFFFF" ] && [ "$(pixel "$1" 657 306)" != "C0C0C0" ]; }
box_named() { [ "$(ink "$1" 11 240 330 80)" -ge 60 ]; }

"$prog" > program.log 2>&1 &
pid=$!
main=$(await gridtint)
open_the_example "$main" ctrl+o
snap opened map_shown
map_shown opened.png || fail "no color map on the screen"
# The map's corners lie outside the disc's hull: no data.
for at in "404 104" "908 104" "404 558" "908 558"; do
    # shellcheck disable=SC2086
    [ "$(pixel opened.png $at)" = "C0C0C0" ] || fail "the map corner at $at is not a hole: $(pixel opened.png $at)"
done
xdotool mousemove 657 306 click 1
snap clicked box_named
box_named clicked.png || fail "the point box does not name a triangle below its six lines"

press "$main" ctrl+q
ended "$pid" || fail "Ctrl+Q did not end the program"
wait "$pid" || fail "the program ended with status $?"
echo "scatter test: holes at the corners, the clicked node's triangle named"
DRIVE

on_virtual_x 1280x800 bash drive.sh "$prog" "$src/tests/apps/xdrive.sh"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Shading in the window program on a virtual X server: Map > "Shading..."
# turns it on (the map darkens where its slopes face away from the light,
# the color scale stays as it was), the toolbar's shading button turns it
# off again (the picture before it comes back, pixel for pixel) and on
# again; Map > "Shade by..." shades it by another file's relief, and "Shade
# by the shown data" by its own again. Usage: shading_window_test.sh PROGRAM SOURCE_DIR
set -euo pipefail
prog=$1
src=$2
source "$src/tests/apps/xsetup.sh"
scratch_folder "$src/examples/test3col.dat" "$src/examples/default.gcnf"

cat > drive.sh <<'DRIVE'
set -euo pipefail
prog=$1
fail() { echo "shading window test: $*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }
source "$2"

"$prog" > program.log 2>&1 &
pid=$!
main=$(await gridtint)
snap start painted
xdotool mousemove 640 400
open_the_example "$main"
colorful() { [ "$(convert "$1" -format %k info:)" -ge 200 ]; }
snap plain colorful
changed() { compare -metric AE -crop "$3" "$1" "$2" null: 2>&1 || true; }
# The map at (401, 100) on the screen, 512 x 512; the color scale right of
# it at (942, 100), 30 x 250; the toolbar's last button at (284, 34).
map=508x508+403+102
scale=28x246+944+102

# Map > "Shading...": the check box first, then OK.
press "$main" alt+m Down Down Down Down Down Down Down Return
dialog=$(await 'Shading')
snap dialog
press "$dialog" space Return
gone 'Shading' || fail "the Shading dialog stayed open after OK"
shaded() { [ "$(changed plain.png "$1" "$map")" -ge 1000 ]; }
snap shaded shaded
[ "$(changed plain.png shaded.png "$map")" -ge 1000 ] || fail "the map is not shaded"
[ "$(changed plain.png shaded.png "$scale")" = "0" ] || fail "the color scale changed with the shading"

# The toolbar's last button turns it off and on.
xdotool mousemove 284 34 click 1
unshaded() { [ "$(changed plain.png "$1" "$map")" = "0" ]; }
snap off unshaded
[ "$(changed plain.png off.png "$map")" = "0" ] || fail "the toolbar button did not turn the shading off"
xdotool mousemove 284 34 click 1
snap on shaded
[ "$(changed shaded.png on.png "$map")" = "0" ] || fail "the toolbar button did not turn the shading on again"

# Map > "Shade by...": the colors stay test3col.dat's, the shade comes from
# the relief of another file on the same grid; "Shade by the shown data"
# gives the data's own shade back.
awk 'NR == 1 { print; next } { printf "%s %s %.6f %s\n", $1, $2, 3 * sin($1 * 2) * cos($2 * 3) + ($1 > 2.5 ? 2 : 0), $4 }' \
    test3col.dat > relief.dat
press "$main" alt+m
snap menu
xdotool key --delay 80 b
chooser=$(await 'Shade by the relief of')
press "$chooser" ctrl+a
xdotool type --delay 40 relief.dat
press "$chooser" Return
gone 'Shade by the relief of' || fail "the chooser stayed open"
# Beside the map (the y axis's labels, where the chooser stood) nothing
# changes: the chooser is closed.
axis=60x200+330+300
other() { [ "$(changed on.png "$1" "$map")" -ge 1000 ] && [ "$(changed on.png "$1" "$axis")" = "0" ]; }
snap by other
[ "$(changed on.png by.png "$map")" -ge 1000 ] || fail "the map is not shaded by the other file"
[ "$(changed on.png by.png "$axis")" = "0" ] || fail "the chooser is still shown"
[ "$(changed plain.png by.png "$scale")" = "0" ] || fail "the color scale changed with the other file's shade"
press "$main" alt+m w
own() { [ "$(changed on.png "$1" "$map")" = "0" ]; }
snap own own
[ "$(changed on.png own.png "$map")" = "0" ] || fail "Shade by the shown data did not give the data's own shade back"
press "$main" alt+f x
ended "$pid" || fail "File > Exit did not end the program"
wait "$pid" || fail "the program ended with status $?"
echo "shading window test: shaded, off and on again, by another file and by its own again"
DRIVE
on_virtual_x 1280x800 bash drive.sh "$prog" "$src/tests/apps/xdrive.sh"

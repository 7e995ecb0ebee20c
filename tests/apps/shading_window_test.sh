#!/usr/bin/env bash
# Shading in the window program on a virtual X server: Map > "Shading..."
# turns it on (the map darkens where its slopes face away from the light,
# the color scale stays as it was), the toolbar's shading button turns it
# off again (the picture before it comes back, pixel for pixel) and on
# again. Usage: shading_window_test.sh PROGRAM SOURCE_DIR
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
press "$main" alt+f Return
press "$(await 'Open data file')" Return
press "$(await 'Data file settings')" Return
press "$(await Data)" Return
await 'test3col.dat - gridtint' > /dev/null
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
press "$main" alt+f x
ended "$pid" || fail "File > Exit did not end the program"
wait "$pid" || fail "the program ended with status $?"
echo "shading window test: shaded, off and on again"
DRIVE
on_virtual_x 1280x800 bash drive.sh "$prog" "$src/tests/apps/xdrive.sh"

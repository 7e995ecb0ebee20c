#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window program for real, on a virtual X server: opens the bundled
# example through File > Open and the two data dialogs with the keyboard,
# photographs the screen and looks for the color map in it, then quits
# through File > Exit. Usage: window_test.sh PROGRAM SOURCE_DIR
set -euo pipefail
prog=$1
src=$2
source "$src/tests/apps/xsetup.sh"
scratch_folder "$src/examples/test3col.dat" "$src/examples/default.gcnf"

cat > drive.sh <<'DRIVE'
set -euo pipefail
prog=$1
fail() { echo "window test: $*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }
source "$2"

"$prog" > program.log 2>&1 &
pid=$!
main=$(await gridtint)
snap start painted
xdotool mousemove 640 400
open_the_example "$main"
# The view's client area starts at (1, 50) on this screen; the map lies at
# (400, 50) in it, 512 x 512.
pixel() { convert "$1" -crop "1x1+$2+$3" -format '%[hex:u.p{0,0}]' info:; }
colorful() { [ "$(convert "$1" -format %k info:)" -ge 200 ]; }
snap shot colorful
colors=$(convert shot.png -format %k info:)
[ "$colors" -ge 200 ] || fail "no color map on the screen ($colors colors)"
[ "$(pixel shot.png 657 356)" != "FFFFFF" ] || fail "the map's centre is white"
[ "$(pixel shot.png 801 356)" != "FFFFFF" ] || fail "the map's right half is white"

# Map settings: width 256 in "Map configuration", then Grayscale in the
# image settings dialog that follows it (the focus starts on "Palette").
press "$main" alt+m Down Down Down Return
press "$(await 'Map configuration')" ctrl+a 2 5 6 Return
press "$(await 'Map Display - Image settings')" Down Down Return
narrow() { [ "$(pixel "$1" 801 356)" = "FFFFFF" ]; }
snap settings narrow
[ "$(pixel settings.png 657 356)" != "FFFFFF" ] || fail "no map after Map settings"
[ "$(pixel settings.png 801 356)" = "FFFFFF" ] || fail "the map is not 256 pixels wide"
saturation=$(convert settings.png -crop 250x500+403+103 -colorspace HSL -channel G -separate +channel \
    -format '%[fx:maxima]' info:)
[ "$saturation" = "0" ] || fail "the map is not gray (saturation up to $saturation)"

# Axes settings: ten intervals instead of five put more tick pixels below
# the axis.
ticks() { convert "$1" -crop 257x14+401+613 -colorspace Gray -format '%[fx:mean]' info:; }
press "$main" alt+m Down Down Down Down Down Down Down Down Return
press "$(await 'Axes Settings')" ctrl+a 1 0 Return
fewer_than_before() { awk -v a="$(ticks settings.png)" -v b="$(ticks "$1")" 'BEGIN { exit !(b < a) }'; }
snap axes fewer_than_before
awk -v a="$(ticks settings.png)" -v b="$(ticks axes.png)" 'BEGIN { exit !(b < a) }' ||
    fail "no more ticks after Axes settings ($(ticks settings.png) -> $(ticks axes.png))"
# Contours: eight lines over the map change pixels inside it and nowhere
# else.
press "$main" alt+m Down Down Down Down Down Down Return
press "$(await 'Contours')" ctrl+a 8 Return
changed() { compare -metric AE -crop "$3" "$1" "$2" null: 2>&1 || true; }
lined() { [ "$(changed axes.png "$1" 254x510+402+52)" -ge 200 ]; }
snap contours lined
inside=$(changed axes.png contours.png 254x510+402+52)
[ "$inside" -ge 200 ] || fail "no contour lines on the map ($inside pixels changed)"
[ "$(changed axes.png contours.png 380x500+0+100)" = "0" ] || fail "contours changed pixels left of the map"
# The color scale dialog opens from the Map menu and cancels.
press "$main" alt+m Down Down Down Down Down Return
press "$(await 'Color scale')" Escape
gone 'Color scale' || fail "the Color scale dialog stayed open after Escape"
press "$main" alt+f x
ended "$pid" || fail "File > Exit did not end the program"
wait "$pid" || fail "the program ended with status $?"
echo "window test: map painted ($colors colors), program ended"
DRIVE

on_virtual_x 1280x800 bash drive.sh "$prog" "$src/tests/apps/xdrive.sh"

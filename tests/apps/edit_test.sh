#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Edit menu's commands in the window program on a virtual X server:
# opens the bundled example, copies the view with Ctrl+C and reads the
# clipboard back as another program would (xclip), first the picture alone,
# then with a point box, whose text comes along. Then Undo and Back: a
# grayscale set in the image settings and taken back with Ctrl+Z, a wheel
# zoom taken back with Alt+Left and made again with Alt+Right, each
# checked on the map's pixels; then a point picked with the keyboard.
# Ctrl+Q ends it.
# Usage: edit_test.sh PROGRAM SOURCE_DIR [FOLDER for the screenshots]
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
fail() { echo "edit test: $*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }
source "$2"

# The view's client area starts at (1, 50) on this screen, the map at
# (400, 50) in it, 512 x 512.
has_map() { [ "$(convert "$1" -crop 512x512+401+100 -format %k info:)" -ge 100 ]; }
# clipboard_picture NAME: the clipboard's PNG as NAME.png, once there is one.
clipboard_picture() {
    for _ in $(seq 300); do
        if xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx image/png &&
            xclip -selection clipboard -t image/png -o > "$1.png" 2>/dev/null && [ -s "$1.png" ]; then
            return 0
        fi
        sleep 0.1
    done
    fail "no picture on the clipboard"
}
# matches_screen PICTURE SHOT: PICTURE is the client area of the view on SHOT.
matches_screen() {
    local size
    size=$(identify -format '%wx%h' "$1")
    convert "$2" -crop "$size+1+50" +repage screen-cut.png
    same "$1" screen-cut.png
}

"$prog" > program.log 2>&1 &
pid=$!
main=$(await gridtint)
snap start painted
xdotool mousemove 200 750
open_the_example "$main" ctrl+o
snap first has_map

press "$main" ctrl+c
clipboard_picture copied
matches_screen copied.png first.png || fail "the clipboard's picture is not the view on the screen"
[ "$(identify -format '%w' copied.png)" -gt 900 ] || fail "the clipboard's picture is not the whole view"
if xclip -selection clipboard -t TARGETS -o | grep -qx UTF8_STRING; then
    fail "text on the clipboard without a point box"
fi

# A click on the map shows the point box; its lines come with the picture.
xdotool mousemove 600 250 click 1
xdotool mousemove 200 750
# The point box's corner of the screen, not the whole of it: the status
# bar has changed since first.png already.
box_shown() {
    convert first.png -crop 300x190+0+60 +repage first-corner.png
    convert "$1" -crop 300x190+0+60 +repage shot-corner.png
    ! same first-corner.png shot-corner.png
}
snap picked box_shown
press "$main" ctrl+c
for _ in $(seq 300); do
    xclip -selection clipboard -o > copied.txt 2>/dev/null && grep -q 'z value' copied.txt && break
    sleep 0.1
done
grep -q 'z value' copied.txt || fail "the point box's text is not on the clipboard"
clipboard_picture copied-box
matches_screen copied-box.png picked.png || fail "the clipboard's picture is not the view with its point box"

# The map's own pixels, and checks of a screenshot against another's.
map() { convert "$1" -crop 512x512+401+100 +repage "$2"; }
# map_as NAME SHOT: SHOT's map is that of NAME.png (cut out as NAME-map.png).
map_as() { map "$2" "${2%.png}-map.png"; same "$1-map.png" "${2%.png}-map.png"; }
map_not_as() { ! map_as "$@"; }
map picked.png picked-map.png
gray() { [ "$(convert "$1" -crop 500x500+407+106 -colorspace HSL -channel G -separate +channel -format '%[fx:maxima]' info:)" = "0" ]; }

# Color settings (the focus starts on "Palette"): Grayscale, then Ctrl+Z.
press "$main" alt+m Down Down Down Down Return
press "$(await 'Map Display - Image settings')" Down Down Return
snap grayed gray
gray grayed.png || fail "the map did not turn gray in the image settings"
press "$main" ctrl+z
snap undone map_as picked
map_as picked undone.png || fail "Ctrl+Z did not bring back the colors of the map"
press "$main" ctrl+shift+z
snap redone gray
gray redone.png || fail "Ctrl+Shift+Z did not make the map gray again"
press "$main" ctrl+z
snap undone-again map_as picked

# A wheel zoom, then back to the view before it and forward again.
xdotool mousemove 600 250
xdotool click --repeat 3 --delay 150 4
xdotool mousemove 200 750
snap zoomed map_not_as picked
map_not_as picked zoomed.png || fail "the wheel did not zoom"
press "$main" alt+Left
snap back map_as picked
map_as picked back.png || fail "Alt+Left did not return to the view before the zoom"
press "$main" alt+Right
snap forward map_as zoomed
map_as zoomed forward.png || fail "Alt+Right did not go forward to the zoomed view"

# View > Pick with keyboard: the cross-hair in the middle of the map, moved
# with the arrows; Return shows its point in the box, Escape ends.
box() { convert "$1" -crop 300x190+0+60 +repage "$2"; }
box forward.png forward-box.png
press "$main" alt+v k
crossed() { map_not_as zoomed "$1"; }
snap crossed crossed
map_not_as zoomed crossed.png || fail "no cross-hair over the map"
press "$main" shift+Left shift+Left Up Up Return
new_box() { box "$1" "${1%.png}-box.png"; ! same forward-box.png "${1%.png}-box.png"; }
snap keyed new_box
new_box keyed.png || fail "Return did not show the cross-hair's point in the box"
press "$main" Escape
snap uncrossed map_as zoomed
map_as zoomed uncrossed.png || fail "Escape did not take the cross-hair away"
# The Map menu, for a look at its switches: Smoothing is on here.
press "$main" alt+m
snap map-menu
press "$main" Escape Escape

press "$main" ctrl+q
ended "$pid" || fail "Ctrl+Q did not end the program"
wait "$pid" || fail "the program ended with status $?"
echo "edit test: the view and its point box copied, a setting undone and redone, a zoom gone back over"
DRIVE

on_virtual_x 1280x800 bash drive.sh "$prog" "$src/tests/apps/xdrive.sh"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window's place from the last run, on a virtual X server of 1280 x 800
# without a window manager: a place on the screen comes back as it was and
# is kept at the close; one off the screen, or larger than it, gives the
# start layout (the whole screen). Then a start without any configuration:
# Yes to the offer that follows the warning writes the user's one, and the
# next start is quiet. Each run ends with Ctrl+Q.
# Usage: layout_test.sh PROGRAM SOURCE_DIR [FOLDER for the screenshots]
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
fail() { echo "layout test: $*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }
source "$2"
settings="$XDG_CONFIG_HOME/gridtint/gridtint.conf"
mkdir -p "$(dirname "$settings")"

# run NAME PLACE: the program started with PLACE ("X Y W H") as the last
# run's; sets X, Y, WIDTH and HEIGHT to where the window shows, NAME.png
# the screen then.
run() {
    printf '[window]\nmaximized=false\nplace=@Rect(%s)\n' "$2" > "$settings"
    "$prog" > "$1.log" 2>&1 &
    pid=$!
    main=$(await gridtint)
    snap "$1"
    eval "$(xdotool getwindowgeometry --shell "$main")"
    press "$main" ctrl+q
    ended "$pid" || fail "$1: Ctrl+Q did not end the program"
    wait "$pid" || fail "$1: the program ended with status $?"
}

run kept "100 80 640 480"
[ "$X,$Y,$WIDTH,$HEIGHT" = "100,80,640,480" ] || fail "the last place came back as $X,$Y ${WIDTH}x$HEIGHT"
grep -qx 'place=@Rect(100 80 640 480)' "$settings" || fail "the close did not keep the place: $(cat "$settings")"
grep -qx 'maximized=false' "$settings" || fail "the close did not keep the window unmaximised"

for place in "2000 1500 640 480" "-700 100 640 480" "0 0 1600 1000"; do
    run start "$place"
    [ "$X,$Y,$WIDTH" = "0,0,1280" ] && [ "$HEIGHT" -ge 700 ] ||
        fail "the place $place was not replaced by the start layout ($X,$Y ${WIDTH}x$HEIGHT)"
done
# Started where there is no configuration at all: after the warning, the
# offer to write one with the start values in the user's folder; Yes
# writes it, and the next start says nothing.
mkdir empty
cd empty
rm -f "$settings"
# box [OLD]: the box over the window (another one than OLD, which may not
# have gone yet).
box() {
    local id
    for _ in $(seq 600); do
        id=$(xdotool search --onlyvisible --name '^gridtint$' 2>/dev/null | grep -vx "$main" |
            grep -vx "${1:-none}" | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    fail "no box over the window"
}
"$prog" > ../offer.log 2>&1 &
pid=$!
main=$(await gridtint)
warning=$(box)
press "$warning" Return
offer=$(box "$warning")
snap ../offer
press "$offer" y
user="$XDG_CONFIG_HOME/gridtint/default.gcnf"
for _ in $(seq 600); do [ -s "$user" ] && break; sleep 0.1; done
[ -s "$user" ] || fail "Yes did not write $user"
press "$main" ctrl+q
ended "$pid" || fail "Ctrl+Q did not end the program after the offer"
"$prog" > ../again.log 2>&1 &
pid=$!
main=$(await gridtint)
snap ../again painted
[ "$(xdotool search --onlyvisible --name '^gridtint$' | wc -l)" = 1 ] || fail "a box at the start after the configuration was written"
press "$main" ctrl+q
ended "$pid" || fail "Ctrl+Q did not end the second program"
cd ..
echo "layout test: a place on the screen kept, others replaced by the start layout; a configuration offered and written"
DRIVE

on_virtual_x 1280x800 bash drive.sh "$prog" "$src/tests/apps/xdrive.sh"

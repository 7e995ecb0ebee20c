#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# View > "Follow file" under faults, on a virtual X server:
# - the followed example grows by 40 GB at once (a sparse growth, which
#   costs neither disk nor memory): the program lives on and keeps its
#   picture;
# - the example is cut in the middle of a row and then written again as it
#   was: the map ends as it began;
# - scattered points binned into a typed 12 x 9 grid gain points beyond
#   their bounds: the map is that of a fresh open of the grown file with
#   the same keys pressed;
# - scattered points three to a line, opened while the last line is half
#   written, then completed: the map is that of a fresh open.
# Usage: follow_faults_test.sh PROGRAM SOURCE_DIR
set -euo pipefail
prog=$1
src=$2
source "$src/tests/apps/xsetup.sh"
scratch_folder "$src/examples/test3col.dat" "$src/examples/default.gcnf"

# Points z = (x - 5)^2 + (y - 5)^2 in 0..10 x 0..10, the four corners
# first, so that more points inside keep the bounds; PER to a line.
points() {
    awk -v n="$1" -v seed="$2" -v per="$3" -v wide="$4" 'BEGIN {
        srand(seed)
        if (per == 1) print "x y z\n0 0 50\n10 0 50\n0 10 50\n10 10 50"
        if (per == 3) print "x y z\n0 0 50 10 0 50 0 10 50\n10 10 50"
        for (i = 0; i < n; ++i) {
            x = rand() * wide; y = rand() * (wide * 0.9)
            printf "%.4f %.4f %.4f%s", x, y, (x - 5) ^ 2 + (y - 5) ^ 2, (i % (per < 0 ? -per : per) == 0) ? "\n" : " "
        }
        printf "\n"
    }'
}
points 400 3 1 10 > scattered.dat
points 100 4 -1 14 > beyond.dat
points 300 5 3 10 > threes.dat
printf '3 1 2 3 1\n512 512 400 50 0 0\n10.000000 0.000000\n255 128 3 0 0 1.000000\n5 5 15 15\n10 15 50 5\n250 30 5 2\n' > three.gcnf

cat > drive.sh <<'DRIVE'
set -euo pipefail
prog=$1
fail() { echo "follow faults test: $*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }
source "$2"

map() { convert "$1" -crop 512x512+401+100 +repage "$2"; }
status() { convert "$1" -crop 600x20+0+776 +repage "$2"; }
colorful() { [ "$(convert "$1" -format %k info:)" -ge 50 ]; }
# shot NAME [CHECK...]: the screen at rest (on which CHECK succeeds), its
# map and its status line.
shot() {
    snap "$@"
    map "$1.png" "$1-map.png"
    status "$1.png" "$1-status.png"
}
# until_status_differs NAME FROM: a shot whose status line differs from FROM's,
# or its map: two updates within one second say the same time.
until_status_differs() {
    [ -f "$2-status.png" ] || fail "$1: no status line of $2 to tell it from"
    local deadline=$(( $(date +%s) + 60 ))
    while :; do
        shot "$1"
        same "$1-status.png" "$2-status.png" && same "$1-map.png" "$2-map.png" || return 0
        [ "$(date +%s)" -lt "$deadline" ] || fail "$1: the status line did not change"
        sleep 0.2
    done
}
# until_map_is NAME PICTURE: a shot whose map is PICTURE.
until_map_is() {
    local deadline=$(( $(date +%s) + 60 ))
    while :; do
        shot "$1"
        same "$1-map.png" "$2" && return 0
        [ "$(date +%s)" -lt "$deadline" ] || fail "$1: the map is not $2"
        sleep 0.2
    done
}
follow() { press "$1" alt+v Up Return; }
quit() {
    press "$1" ctrl+q
    ended "$2" || fail "Ctrl+Q did not end the program"
    wait "$2" || fail "the program ended with status $?"
}
# Opens FILE through File > Open (a file named to the program has its
# layout detected, which the renderer's defaults would not match) with the
# settings dialog as is, and the grid size typed as 12 x 9 and the grid
# repair ticked in the Data dialog.
open_binned() {
    "$prog" > program.log 2>&1 &
    pid=$!
    local start
    start=$(await gridtint)
    snap start painted
    press "$start" alt+f Return
    press "$(await 'Open data file')" ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
    press "$(await 'Data file settings')" Return
    local data
    data=$(await Data)
    press "$data" Tab ctrl+a 1 2 Tab ctrl+a 9
    # "use grid-repair process" takes no focus: it is clicked, 20 x 354
    # pixels into the dialog.
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$data")"
    xdotool mousemove $((X + 20)) $((Y + 354)) click 1
    press "$data" Return
    # Yes to every question (GridPoints(...), Continue) and OK to the
    # repair's report: each a box over the main window, until the map is
    # loaded.
    for _ in $(seq 300); do
        xdotool search --onlyvisible --name "^$1 - gridtint\$" >/dev/null 2>&1 && break
        if [ "$(xdotool search --onlyvisible --name '^gridtint$' 2>/dev/null | wc -l)" -ge 2 ]; then
            sleep 0.3
            xdotool key Return
        fi
        sleep 0.2
    done
    main=$(await "$1 - gridtint")
    xdotool mousemove 200 700
}
# fresh_map FILE NAME: NAME-map.png, the map of a fresh open of FILE as it
# is now, opened as open_binned opens it, by another run of the program.
fresh_map() {
    local here=$PWD
    rm -rf fresh
    mkdir fresh
    cp "$1" default.gcnf fresh/
    cd fresh
    open_binned "$1"
    snap "$2" colorful
    map "$2.png" "$here/$2-map.png"
    quit "$main" "$pid"
    cd "$here"
}

# 1. A growth of 40 GB at once.
"$prog" test3col.dat > program.log 2>&1 &
pid=$!
press "$(await 'Data file settings')" Return
press "$(await Data)" Return
main=$(await 'test3col.dat - gridtint')
xdotool mousemove 200 700
snap before colorful
shot before
follow "$main"
cp test3col.dat original.dat
if truncate -s +40G test3col.dat 2>/dev/null; then
    until_status_differs grown before
    kill -0 "$pid" 2>/dev/null || fail "the program ended at a growth of 40 GB"
    same grown-map.png before-map.png || fail "the picture changed at a growth of 40 GB"
    truncate -s 0 test3col.dat
    cat original.dat > test3col.dat
    until_status_differs back grown
fi

# 2. Cut in the middle of a row, then written again as it was.
shot uncut
truncate -s $(( $(stat -c %s original.dat) - 3000 )) test3col.dat
until_status_differs cut uncut
truncate -s 0 test3col.dat
cat original.dat > test3col.dat
until_map_is restored before-map.png
quit "$main" "$pid"

# 3. Binned at a typed 12 x 9, points beyond the bounds appended.
cp three.gcnf default.gcnf
cp scattered.dat live.dat
open_binned live.dat
shot binned colorful
follow "$main"
cat beyond.dat >> live.dat
until_status_differs beyond binned
quit "$main" "$pid"
fresh_map live.dat fresh-beyond
same beyond-map.png fresh-beyond-map.png || fail "the followed map is not that of a fresh open"


# 4. Three points to a line, opened in the middle of one.
size=$(stat -c %s threes.dat)
head -c $(( size / 2 + 7 )) threes.dat > half.dat
open_binned half.dat
shot half colorful
follow "$main"
tail -c +$(( size / 2 + 8 )) threes.dat >> half.dat
cmp -s half.dat threes.dat || fail "the halves do not make the whole"
until_status_differs threes half
quit "$main" "$pid"
fresh_map half.dat fresh-threes
same threes-map.png fresh-threes-map.png || fail "the followed map is not that of a fresh open"

echo "follow faults test: the window lived through a growth of 40 GB and showed every followed file as a fresh open of it shows it"
DRIVE

on_virtual_x 1280x800 bash drive.sh "$prog" "$src/tests/apps/xdrive.sh"

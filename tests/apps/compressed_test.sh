#!/usr/bin/env bash
# A compressed data file in the window, on a virtual X server: the bundled
# example compressed by gzip opens from the command line with one Return per
# dialog and shows the map of the plain example, pixel for pixel; View >
# "Follow file" then says once that a compressed file cannot be followed,
# and its check mark is clear again after OK. Ctrl+Q ends it.
# Usage: compressed_test.sh PROGRAM SOURCE_DIR
set -euo pipefail
prog=$1
src=$2
source "$src/tests/apps/xsetup.sh"
scratch_folder "$src/examples/default.gcnf"
# The example under one name twice: plain, and gzip-compressed in a folder
# of its own, so that the two windows' header lines read alike.
mkdir gz
cp "$src/examples/test3col.dat" test3col.dat
cp "$src/examples/default.gcnf" gz/
gzip -6 -c "$src/examples/test3col.dat" > gz/test3col.dat

cat > drive.sh <<'DRIVE'
set -euo pipefail
prog=$1
fail() { echo "compressed test: $*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }
source "$2"
has_map() { [ "$(convert "$1" -crop 512x512+401+100 -format %k info:)" -ge 100 ]; }
map() { convert "$1" -crop 512x512+401+100 +repage "$2"; }

# open_example FOLDER SHOT: the example of FOLDER opened, its screenshot SHOT.png
# once the map shows; leaves $pid and $main.
open_example() {
    (cd "$1" && exec "$prog" test3col.dat > program.log 2>&1) &
    pid=$!
    press "$(await 'Data file settings')" Return
    press "$(await Data)" Return
    main=$(await 'test3col.dat - gridtint')
    xdotool mousemove 200 700
    snap "$2" has_map
    map "$2.png" "$2-map.png"
}
quit() {
    press "$main" ctrl+q
    ended "$pid" || fail "Ctrl+Q did not end the program"
    wait "$pid" || fail "the program ended with status $?"
}

open_example . plain
quit
open_example gz compressed
same plain-map.png compressed-map.png || fail "the compressed example's map is not the plain one's"

# Follow file is the last item of the View menu.
press "$main" alt+v Up Return
box=$(await gridtint)
snap refused
press "$box" Return
gone gridtint || fail "the message did not close"
# The check mark is clear: checking it again says so again.
press "$main" alt+v Up Return
box=$(await gridtint)
press "$box" Return
gone gridtint || fail "the second message did not close"
quit
echo "compressed test: the gzip example showed the plain map, and Follow file said why it stays off"
DRIVE

on_virtual_x 1280x800 bash drive.sh "$prog" "$src/tests/apps/xdrive.sh"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A compressed data file in the window, on a virtual X server: the bundled
# example compressed by gzip opens from the command line with one Return per
# dialog and shows the map of the plain example, pixel for pixel; View >
# "Follow file" then says once that a compressed file cannot be followed,
# and its check mark is clear again after OK. Then a comma-separated file
# written north-east first and gzip-compressed, opened from the command line
# (so its layout is detected) with one Return per dialog, shows the map of
# the same records written south-west first, uncompressed. Ctrl+Q ends it.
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

# 60 x 40 records, lon, lat, elev, rising to the north; rev writes them in
# the file's opposite order.
csv() {
    awk -v rev="$1" 'BEGIN {
        print "lon,lat,elev"
        n = 0
        for (j = 0; j < 40; ++j) for (i = 0; i < 60; ++i)
            line[n++] = sprintf("%d.0,%d.0,%.6f", i, 40 + j, sin(i / 9) * cos(j / 7) * 50 + j)
        for (k = 0; k < n; ++k) print line[rev ? n - 1 - k : k]
    }'
}
mkdir sw ne
cp "$src/examples/default.gcnf" sw/
cp "$src/examples/default.gcnf" ne/
csv 0 > sw/grid.csv
csv 1 | gzip -6 > ne/grid.csv

cat > drive.sh <<'DRIVE'
set -euo pipefail
prog=$1
fail() { echo "compressed test: $*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }
source "$2"
has_map() { [ "$(convert "$1" -crop 512x512+401+100 -format %k info:)" -ge 100 ]; }
map() { convert "$1" -crop 512x512+401+100 +repage "$2"; }

# open_example FOLDER SHOT [FILE]: FILE (the example) of FOLDER opened, its
# screenshot SHOT.png once the map shows; leaves $pid and $main.
open_example() {
    local file=${3:-test3col.dat}
    (cd "$1" && exec "$prog" "$file" > program.log 2>&1) &
    pid=$!
    press "$(await 'Data file settings')" Return
    press "$(await Data)" Return
    main=$(await "$file - gridtint")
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

open_example sw south-west grid.csv
quit
open_example ne north-east grid.csv
quit
same south-west-map.png north-east-map.png || fail "the gzip file written north-east first is not shown as the plain one"
echo "compressed test: the gzip example showed the plain map, Follow file said why it stays off, and a gzip CSV written north-east first showed the plain file's map"
DRIVE

on_virtual_x 1280x800 bash drive.sh "$prog" "$src/tests/apps/xdrive.sh"

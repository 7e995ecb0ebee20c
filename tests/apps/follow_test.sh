#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# View > "Follow file" on a virtual X server: opens a copy of the bundled
# example, checks Follow file through the View menu, appends two rows of
# records to the file and checks that the map on the screen changed while
# no dialog or message box came up; Ctrl+Q ends it.
# Usage: follow_test.sh PROGRAM SOURCE_DIR
set -euo pipefail
prog=$1
src=$2
source "$src/tests/apps/xsetup.sh"
scratch_folder "$src/examples/test3col.dat" "$src/examples/default.gcnf"

cat > drive.sh <<'DRIVE'
set -euo pipefail
prog=$1
fail() { echo "follow test: $*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }
source "$2"

"$prog" test3col.dat > program.log 2>&1 &
pid=$!
press "$(await 'Data file settings')" Return
press "$(await Data)" Return
main=$(await 'test3col.dat - gridtint')
xdotool mousemove 200 700
map() { convert "$1" -crop 512x512+401+100 +repage "$2"; }
differ() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" != "0" ]; }
# shot NAME [CHECK...]: the screenshot NAME.png once CHECK holds (see
# snap), with its map cut out.
shot() { snap "$@"; map "$1.png" "$1-map.png"; }
has_map() { [ "$(convert "$1" -crop 512x512+401+100 -format %k info:)" -ge 100 ]; }
map_changed() { map "$1" "$1-cut.png"; differ before-map.png "$1-cut.png"; }
shot before has_map
[ "$(convert before-map.png -format %k info:)" -ge 100 ] || fail "no color map on the screen"

# Follow file is the last item of the View menu.
press "$main" alt+v Up Return
shot checked
differ before-map.png checked-map.png && fail "checking Follow file changed the map"

# Two more rows of the grid, the first one written in two parts.
rows() {
    awk -v y="$1" 'BEGIN { for (i = 0; i <= 100; ++i) printf "%.1f %.1f %.6f %d\n", i / 10, y, 9 + (i % 7), 6000 + i }'
}
first=$(rows 5.1)
printf '%s' "${first:0:1000}" >> test3col.dat
sleep 0.5
printf '%s\n' "${first:1000}" >> test3col.dat
rows 5.2 >> test3col.dat
shot after map_changed
differ before-map.png after-map.png || fail "the map did not change after records were appended"

# Nothing asked and nothing said in a box: the main window is the only one.
for title in 'Data file settings' Data gridtint 'Open data file'; do
    if xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; then
        fail "a window titled '$title' came up while following"
    fi
done

press "$main" ctrl+q
ended "$pid" || fail "Ctrl+Q did not end the program"
wait "$pid" || fail "the program ended with status $?"
echo "follow test: the map followed the appended rows without a dialog"
DRIVE

on_virtual_x 1280x800 bash drive.sh "$prog" "$src/tests/apps/xdrive.sh"

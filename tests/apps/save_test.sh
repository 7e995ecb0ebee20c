#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window's saves for real, on a virtual X server: with the bundled
# example shown, File > Save config and File > Export image are pointed at
# the example itself, which each refuses with a message while the file stays
# byte for byte; Save config over another file asks first, and No keeps it.
# Usage: save_test.sh PROGRAM SOURCE_DIR
set -euo pipefail
prog=$1
src=$2
source "$src/tests/apps/xsetup.sh"
scratch_folder "$src/examples/test3col.dat" "$src/examples/default.gcnf"
echo "old settings" > other.gcnf

cat > drive.sh <<'DRIVE'
set -euo pipefail
prog=$1
src=$3
fail() { echo "save test: $*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }
source "$2"

# choose MENU_KEYS TITLE PATH: the File menu item reached by MENU_KEYS, then
# PATH typed into its chooser.
choose() {
    press "$main" alt+f $1 Return
    local chooser
    chooser=$(await "$2")
    press "$chooser" ctrl+a
    xdotool type --delay 20 "$3"
    press "$chooser" Return
}
# box: the message box, once it shows (the main window is titled otherwise).
box() { await gridtint; }

"$prog" > program.log 2>&1 &
pid=$!
main=$(await gridtint)
snap start painted
xdotool mousemove 200 750
press "$main" ctrl+o
press "$(await 'Open data file')" Return
press "$(await 'Data file settings')" Return
press "$(await Data)" Return
main=$(await 'test3col.dat - gridtint')

choose "Down Down" 'Save config file' "$PWD/test3col.dat"
refusal=$(box)
snap refused
press "$refusal" Return
cmp -s test3col.dat "$src/examples/test3col.dat" || fail "Save config replaced the data file shown"

choose "Down Down Down" 'Export image' "$PWD/test3col.dat"
refusal=$(box)
press "$refusal" Return
cmp -s test3col.dat "$src/examples/test3col.dat" || fail "Export image replaced the data file shown"

choose "Down Down" 'Save config file' "$PWD/other.gcnf"
question=$(box)
snap question
press "$question" Escape
gone gridtint || fail "the question stayed after Escape"
[ "$(cat other.gcnf)" = "old settings" ] || fail "Save config replaced other.gcnf after No"

press "$main" ctrl+q
ended "$pid" || fail "Ctrl+Q did not end the program"
wait "$pid" || fail "the program ended with status $?"
echo "save test: the data file shown stayed, No kept the other file"
DRIVE

on_virtual_x 1280x800 bash drive.sh "$prog" "$src/tests/apps/xdrive.sh" "$src"

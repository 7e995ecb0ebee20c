#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Stopping a long read in the real window, on a virtual X server. A file of
# 12 million points (generated here, removed afterwards, 230 MB) is opened
#   0. by File > Open over the example: mid-read the view still shows the
#      example's picture, beside the progress and Cancel, and Escape stops
#      the read;
# and from the command line; during its survey
#   1. Escape stops it, and so does a click on the status bar's Cancel
#      button with the settings dialog modal in front: the "Reading was
#      cancelled." box comes up over the window, and the program goes on
#      and ends through File > Exit;
#   2. the main window's close box, asked for while the settings dialog
#      blocks the window, ends the program within a second, status 0;
#   3. SIGTERM ends the program the same way.
# No run may leave a sanitizer report. Usage:
# cancel_test.sh PROGRAM SOURCE_DIR SEND_CLOSE [SCREENSHOT]
set -euo pipefail
prog=$1
src=$2
send_close=$3
shot=${4:-}
source "$src/tests/apps/xsetup.sh"
scratch_folder "$src/examples/default.gcnf" "$src/examples/test3col.dat"
awk 'BEGIN { print "x y z"; for (r = 0; r < 12000; r++) for (c = 0; c < 1000; c++) printf "%d %d %.6f 0\n", c, r, (c + r) / 1000 }' > big.dat

cat > drive.sh <<'DRIVE'
set -euo pipefail
prog=$1 shot=$2 send_close=$4
fail() { echo "cancel test: $*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }
source "$3"
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

# Waits until the program reads big.dat (60 s at most): the survey has
# begun, and it is held at its first progress report for as long as the
# file "hold" exists, so that a fast machine cannot end it before the test
# stops it. Cheap enough to poll often on a loaded machine: one listing of
# the descriptors, then only the position of the one that reads the file
# (the preview's samples read it without moving that).
await_read() {
    local deadline=$(( $(date +%s) + 60 )) fd="" pos
    while [ "$(date +%s)" -lt "$deadline" ]; do
        if [ -z "$fd" ]; then
            fd=$(find /proc/"$1"/fd -lname "$PWD/big.dat" -printf '%f\n' 2>/dev/null | head -n 1)
        fi
        if [ -n "$fd" ]; then
            pos=$(sed -n 's/^pos:[[:space:]]*//p' "/proc/$1/fdinfo/$fd" 2>/dev/null || true)
            [ "${pos:-0}" -gt 0 ] && return 0
            [ -z "$pos" ] && fd=""
        fi
        sleep 0.01
    done
    fail "the read of big.dat did not start"
}
clean_log() {
    if grep -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$1" >&2; then fail "sanitizer report in $1"; fi
}
# await_exit PID [SECONDS]: waits for the program's end (10 s at most unless
# told) and fails unless its status is 0.
await_exit() {
    local tries=$(( ${2:-10} * 20 ))
    for _ in $(seq "$tries"); do kill -0 "$1" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$1" 2>/dev/null && fail "the program did not end"
    wait "$1" || fail "the program ended with status $?"
}

# The status bar's Cancel button on this screen, at its centre.
cancel_x=1101 cancel_y=786
cancel_area() { convert "$1" -crop 70x16+1066+778 +repage "$2"; }
cancel_shown() { cancel_area "$1" "$1-cancel.png"; ! same plain-cancel.png "$1-cancel.png"; }

# await_box WHAT: the id of the message box over the main window that a stop
# (WHAT, for the failure's text) brings, within 30 s.
await_box() {
    local box=""
    for _ in $(seq 300); do
        box=$(xdotool search --onlyvisible --name '^gridtint$' 2>/dev/null | grep -v "^$main\$" | head -n 1 || true)
        [ -n "$box" ] && { echo "$box"; return 0; }
        sleep 0.1
    done
    fail "no message box after the $1"
}
# leave_after_the_box BOX LOG: OK to the box, Escape to the settings dialog
# the failed survey left open, then File > Exit; the program must end with
# status 0 and LOG hold no sanitizer report.
leave_after_the_box() {
    press "$1" Return
    press "$(await 'Data file settings')" Escape
    gone 'Data file settings' || fail "the settings dialog stayed open"
    # On a loaded machine the keys may come before the window has the focus
    # back from the closed dialog, so they are given once more.
    press "$main" alt+f x
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$pid" 2>/dev/null && press "$main" Escape Escape alt+f x
    await_exit "$pid"
    clean_log "$2"
}

# stop_read HOW LOG: opens big.dat, accepts its settings and, once the
# survey reads, stops it by HOW: "escape", the key, or "click", a pointer
# click on the status bar's Cancel button while the settings dialog is
# still modal over the window. The "Reading was cancelled." box must come
# up over the window, and the program goes on and ends through File > Exit.
stop_read() {
    "$prog" big.dat > "$2" 2>&1 &
    pid=$!
    main=$(await gridtint)
    settings=$(await 'Data file settings')
    snap plain
    cancel_area plain.png plain-cancel.png
    press "$settings" Return
    await_read "$pid"
    snap "reading-$1" cancel_shown
    cancel_shown "reading-$1.png" || fail "no Cancel button beside the progress"
    t0=$(now)
    case $1 in
    escape) xdotool key Escape ;;
    click) xdotool mousemove "$cancel_x" "$cancel_y" click 1 ;;
    esac
    box=$(await_box "$1")
    echo "cancel test: the box came $(since "$t0") s after the $1"
    snap "cancelled-$1"
    leave_after_the_box "$box" "$2"
}

export GRIDTINT_HOLD_READ=$PWD/hold

# 0. A read over a picture: the example opened first (nothing held yet),
# then big.dat by File > Open. While its survey reads, the window repaints
# around the settings dialog: the example's picture stays in the view
# (compared left of the dialog and right of it) and the progress shows
# with Cancel; Escape stops the read and the program goes on.
rm -f hold
"$prog" > run0.log 2>&1 &
pid=$!
main=$(await gridtint)
snap start painted
open_the_example "$main"
snap example painted
touch hold
press "$main" alt+f Return
chooser=$(await 'Open data file')
xdotool windowfocus --sync "$chooser" 2>/dev/null || true
xdotool type --delay 20 "$PWD/big.dat"
press "$chooser" Return
press "$(await 'Data file settings')" Return
await_read "$pid"
snap mid-read cancel_shown
[ -n "${KEEP_SHOTS:-}" ] && cp example.png mid-read.png "$KEEP_SHOTS/"
cancel_shown mid-read.png || fail "no Cancel button beside the progress over the example"
for part in 340x700+0+50 360x560+920+50; do
    convert example.png -crop "$part" +repage example-part.png
    convert mid-read.png -crop "$part" +repage mid-read-part.png
    same example-part.png mid-read-part.png || fail "the view did not keep the example's picture ($part) while reading"
done
xdotool key Escape
box=$(await_box "Escape over the example")
leave_after_the_box "$box" run0.log

touch hold
stop_read escape run1.log
[ -n "$shot" ] && cp cancelled-escape.png "$shot"
stop_read click run4.log
[ -n "${KEEP_SHOTS:-}" ] && cp reading-click.png cancelled-click.png "$KEEP_SHOTS/"

"$prog" big.dat > run2.log 2>&1 &
pid=$!
main=$(await gridtint)
press "$(await 'Data file settings')" Return
await_read "$pid"
# Within a second; a sanitizer build unwinds slower and gets three.
limit=1
ldd "$prog" 2>/dev/null | grep -q libasan && limit=3
t0=$(now)
"$send_close" "$main" || fail "the close request could not be sent"
await_exit "$pid" "$limit"
echo "cancel test: the program ended $(since "$t0") s after the close request"
clean_log run2.log

"$prog" big.dat > run3.log 2>&1 &
pid=$!
main=$(await gridtint)
press "$(await 'Data file settings')" Return
await_read "$pid"
t0=$(now)
kill -TERM "$pid"
await_exit "$pid"
echo "cancel test: the program ended $(since "$t0") s after SIGTERM"
clean_log run3.log
echo "cancel test: Escape and the Cancel button stopped the read, the close box and SIGTERM ended the program"
DRIVE

on_virtual_x 1280x800 bash drive.sh "$prog" "$shot" "$src/tests/apps/xdrive.sh" "$send_close"

#!/usr/bin/env bash
# The window program for real, on a virtual X server: opens the bundled
# example through File > Open and the two data dialogs with the keyboard,
# photographs the screen and looks for the color map in it, then quits
# through File > Exit. Usage: window_test.sh PROGRAM SOURCE_DIR
set -euo pipefail
prog=$1
src=$2
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT; echo "work: $work" >&2
cp "$src/examples/test3col.dat" "$src/examples/default.gcnf" "$work/"
cd "$work"

cat > drive.sh <<'DRIVE'
set -euo pipefail
prog=$1
fail() { echo "window test: $*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }
await() {  # await TITLE: the id of the first window so named, within 20 s
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    fail "no window titled '$1'"
}
press() {  # press WINDOW KEY...: keys to that window once it has the focus
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    shift
    xdotool key --delay 80 "$@"
}

"$prog" > program.log 2>&1 &
pid=$!
main=$(await gridtint)
sleep 1
xdotool mousemove 640 400
press "$main" alt+f Return
press "$(await 'Open data file')" Return
press "$(await 'Data file settings')" Return
press "$(await Data)" Return
sleep 2
import -window root shot.png
colors=$(convert shot.png -format %k info:)
[ "$colors" -ge 200 ] || fail "no color map on the screen ($colors colors)"
# The map lies where the view puts it: a colored, not a white, centre.
centre=$(convert shot.png -crop 1x1+656+385 -format '%[hex:u.p{0,0}]' info:)
[ "$centre" != "FFFFFF" ] || fail "the map's centre is white"
press "$main" alt+f x
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "File > Exit did not end the program"
wait "$pid" || fail "the program ended with status $?"
echo "window test: map painted ($colors colors), program ended"
DRIVE

export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x800x24" bash drive.sh "$prog"

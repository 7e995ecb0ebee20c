#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The first picture of a large file in the real window, on a virtual X
# server. A 300 MB file (generated here, removed afterwards) is opened from
# the command line and "Data file settings" accepted; while its survey is
# still reading, the map area must already show the colored preview: a
# screenshot taken before the "Data" dialog comes up (which happens only
# once the survey has read the whole file) holds a map's worth of colored
# pixels, where before there was only the grey and white of an empty
# window. The survey is held by the program's test hold until then, so
# that a fast machine cannot end it before the first screenshot. Then the
# load is accepted and the program ends through File > Exit. Usage: preview_test.sh PROGRAM SOURCE_DIR [SCREENSHOT]
set -euo pipefail
prog=$1
src=$2
shot=${3:-}
source "$src/tests/apps/xsetup.sh"
scratch_folder "$src/examples/default.gcnf"
# 2500 x 2000 records of about 60 bytes: a fourth field pads the lines.
awk 'BEGIN {
    pad = "0.000000000000000000000000000000000000000000";
    print "x y z pad";
    for (r = 0; r < 2000; r++)
        for (c = 0; c < 2500; c++)
            printf "%d %d %.6f %s\n", c, r, 50 + 40 * sin(c / 300) * cos(r / 200), pad
}' > big.dat
size=$(stat -c %s big.dat)
[ "$size" -ge 300000000 ] || { echo "preview test: big.dat is only $size bytes" >&2; exit 1; }

cat > drive.sh <<'DRIVE'
set -euo pipefail
prog=$1 shot=$2
fail() { echo "preview test: $*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }
source "$3"
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }
# The pixels of a screenshot whose saturation is high: the map's colors,
# not the greys and whites of the window and its dialogs.
colored() { convert "$1" -colorspace HSL -channel G -separate +channel -threshold 50% -format '%[fx:int(mean*w*h)]' info:; }
data_dialog_open() { xdotool search --onlyvisible --name '^Data$' >/dev/null 2>&1; }

# The program holds its reads while the file "hold" exists: the survey
# waits at its first progress report until the preview has been seen,
# however fast the machine reads.
touch hold
GRIDTINT_HOLD_READ=$PWD/hold "$prog" big.dat > run.log 2>&1 &
pid=$!
main=$(await gridtint)
settings=$(await 'Data file settings')
# The colored pixels of the window with its dialog, once two screenshots
# in a row agree on them.
base=-1
for _ in $(seq 100); do
    import -window root before.png
    n=$(colored before.png)
    [ "$n" = "$base" ] && break
    base=$n
done
press "$settings" Return
t0=$(now)
found=""
for i in $(seq 600); do
    import -window root "shot$i.png"
    data_dialog_open && fail "the survey ended while held"
    n=$(colored "shot$i.png")
    if [ "$n" -gt $((base + 40000)) ]; then
        found="shot$i.png"
        break
    fi
done
[ -n "$found" ] || fail "no preview on screen while the survey read (colored pixels: before $base, last ${n:-?})"
echo "preview test: the preview was on screen by $(since "$t0") s after OK, screenshots included ($n colored pixels, $base before)"
[ -n "$shot" ] && cp "$found" "$shot"
# The survey reads on to its end once let go.
data_dialog_open && fail "the survey ended while held"
rm hold
press "$(await Data)" Return
for _ in $(seq 600); do
    xdotool search --onlyvisible --name 'Data file settings' >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --name 'Data file settings' >/dev/null 2>&1 && fail "the settings dialog stayed open"
# File > Exit; keys that come before the window has the focus back from
# the closed dialog are given once more.
await 'big.dat - gridtint' > /dev/null
press "$main" alt+f x
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && press "$main" Escape Escape alt+f x
for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end"
wait "$pid" || fail "the program ended with status $?"
if grep -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' run.log >&2; then fail "sanitizer report"; fi
echo "preview test: the preview showed while the file was read"
DRIVE

on_virtual_x 1280x800 bash drive.sh "$prog" "$shot" "$src/tests/apps/xdrive.sh"

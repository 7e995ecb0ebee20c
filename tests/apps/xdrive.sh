# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers for driving the window program on an X server with xdotool;
# sourced by the window test and scripts/screenshots. A caller may define
# fail() before sourcing to choose what a missing window does.
type fail >/dev/null 2>&1 || fail() { echo "$*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }

# await TITLE: the id of the first visible window so named, within 60 s.
await() {
    for _ in $(seq 600); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    fail "no window titled '$1'"
}

# press WINDOW KEY...: the keys to that window once it has the focus.
press() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    shift
    xdotool key --delay 80 "$@"
}

# open_the_example MAIN [KEY...]: the example opened from the main window by
# File > Open (or the KEYs given, such as ctrl+o), with the proposed file
# and every dialog's values taken as they stand, until its map is the
# window's.
open_the_example() {
    local main=$1
    shift
    if [ $# -gt 0 ]; then press "$main" "$@"; else press "$main" alt+f Return; fi
    press "$(await 'Open data file')" Return
    press "$(await 'Data file settings')" Return
    press "$(await Data)" Return
    await 'test3col.dat - gridtint' > /dev/null
}

# same A B: the two pictures have the same pixels.
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = "0" ]; }

# snap NAME [CHECK...]: NAME.png, a screenshot of the screen at rest (the
# same as the one taken just before it) on which `CHECK... NAME.png`, if
# given, succeeds; taken again until then, 60 s at most. A repaint takes
# as long as the machine needs, so a test waits for what it expects to see
# rather than for a while. After 60 s the last screenshot stays, and the
# caller's own check of it says what is wrong.
snap() {
    local name=$1 deadline=$(( $(date +%s) + 60 ))
    shift
    import -window root "$name.png"
    while [ "$(date +%s)" -lt "$deadline" ]; do
        mv -f "$name.png" "$name.last.png"
        import -window root "$name.png"
        if same "$name.last.png" "$name.png" && { [ $# -eq 0 ] || "$@" "$name.png"; }; then break; fi
        sleep 0.05
    done
    rm -f "$name.last.png"
}

# painted SHOT: the menu bar at the top left shows its text.
painted() { [ "$(convert "$1" -crop 300x20+0+0 -format %k info:)" -ge 4 ]; }

# gone TITLE: waits until no visible window is so titled (60 s at most);
# false if one still is.
gone() {
    for _ in $(seq 600); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# ended PID: waits for the program's end (60 s at most); false while it
# still runs.
ended() {
    for _ in $(seq 600); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

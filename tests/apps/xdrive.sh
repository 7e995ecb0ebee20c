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

# SPDX-License-Identifier: GPL-3.0-or-later
# The outer half of every script that drives the window program on a
# virtual X server, the tests here and the picture scripts alike: a scratch
# folder to work in, and the server. Sourced; xdrive.sh is the inner half,
# sourced by the driver that runs on the server.

# scratch_folder [FILE...]: moves into a new folder ($work) holding copies
# of the FILEs, removed when the script ends unless KEEP is set.
scratch_folder() {
    work=$(mktemp -d)
    trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
    echo "work: $work" >&2
    # The program's settings (recent files, window layout) and the user's
    # configuration folder stay in the scratch folder too.
    export XDG_CONFIG_HOME="$work/.config"
    if [ $# -gt 0 ]; then cp "$@" "$work/"; fi
    cd "$work"
}

# on_virtual_x WIDTHxHEIGHT COMMAND...: runs COMMAND with the window program
# on X, on a virtual server with a screen of that size. The server must not
# reset when its last client leaves: a program started in that moment could
# not connect.
on_virtual_x() {
    local size=$1
    shift
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 ${size}x24 -noreset" "$@"
}

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Outputs through symbolic links with two users, as in a folder shared by
# all (/tmp): a link another user planted there is not followed by the
# renderer, whoever runs it, and the private file it points at keeps its
# bytes with nothing written beside it; the writer's own link there is still
# written through. Needs root to add a throwaway user (skipped otherwise,
# with status 77); the user goes when the test ends.
# Usage: link_test.sh RENDER_PROGRAM SOURCE_DIR
set -euo pipefail
render=$1
src=$2
if [ "$(id -u)" != 0 ] || ! command -v useradd >/dev/null || ! command -v runuser >/dev/null; then
    echo "link test: needs root, useradd and runuser" >&2
    exit 77
fi
fail() { echo "link test: $*" >&2; exit 1; }

user="gtlink$$"
work=$(mktemp -d)
cleanup() {
    userdel "$user" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
as_user() { runuser -u "$user" -- "$@"; }

chmod 755 "$work"
mkdir "$work/bin" "$work/data" "$work/shared" "$work/root-private" "$work/user-private"
# The program where the user may run it, whatever folder the build is in.
cp "$render" "$work/bin/gridtint-render"
cp "$src/examples/test3col.dat" "$src/examples/default.gcnf" "$work/data/"
# A sanitizer build reads its suppressions as the user too.
if [[ "${LSAN_OPTIONS:-}" == *suppressions=* ]]; then
    supp=$(sed 's/.*suppressions=\([^:]*\).*/\1/' <<< "$LSAN_OPTIONS")
    if [ -r "$supp" ]; then
        cp "$supp" "$work/bin/lsan.supp"
        export LSAN_OPTIONS=${LSAN_OPTIONS/"$supp"/"$work/bin/lsan.supp"}
    fi
fi
chmod -R a+rX "$work/bin" "$work/data"
# The shared folder belongs to neither writer, as /tmp belongs to root when
# two other users meet there.
chown 65534:65534 "$work/shared"
chmod 1777 "$work/shared"
echo "root's notes" > "$work/root-private/notes.txt"
chmod 700 "$work/root-private"
chmod 600 "$work/root-private/notes.txt"
echo "user's notes" > "$work/user-private/notes.txt"
chown -R "$user" "$work/user-private"
chmod 700 "$work/user-private"
chmod 600 "$work/user-private/notes.txt"
cd "$work/data"

# refused WHO LINK PRIVATE_FOLDER TEXT: the run of WHO (root or user) onto
# LINK ends with status 1 and says why, and the private file is as it was.
refused() {
    local status=0
    if [ "$1" = root ]; then
        "$work/bin/gridtint-render" --output "$2" test3col.dat 2> err.txt || status=$?
    else
        as_user "$work/bin/gridtint-render" --output "$2" test3col.dat 2> err.txt || status=$?
    fi
    [ "$status" = 1 ] || fail "$1 wrote through $2 (status $status)"
    grep -q "cannot write $2: it leads through another user's link" err.txt || fail "no reason given: $(cat err.txt)"
    [ "$(cat "$3/notes.txt")" = "$4" ] || fail "the private file behind $2 changed"
    [ "$(ls -A "$3")" = notes.txt ] || fail "something was written beside the file behind $2: $(ls -A "$3")"
    [ -L "$2" ] || [ -L "$(dirname "$2")" ] || fail "the link $2 was replaced"
}

# The user plants a link to root's file; root renders onto it.
as_user ln -s "$work/root-private/notes.txt" "$work/shared/map.png"
refused root "$work/shared/map.png" "$work/root-private" "root's notes"
# The user plants a link to root's folder; root renders into it.
as_user ln -s "$work/root-private" "$work/shared/folder"
refused root "$work/shared/folder/notes.txt" "$work/root-private" "root's notes"
# Root plants a link to the user's file; the user renders onto it.
ln -s "$work/user-private/notes.txt" "$work/shared/theirs.png"
refused user "$work/shared/theirs.png" "$work/user-private" "user's notes"
# The user's own link in the shared folder leads to the user's own file.
as_user ln -s "$work/user-private/mine.png" "$work/shared/mine.png"
as_user "$work/bin/gridtint-render" --output "$work/shared/mine.png" test3col.dat 2> err.txt ||
    fail "the user's own link was not written through: $(cat err.txt)"
[ -L "$work/shared/mine.png" ] || fail "the user's own link was replaced"
[ "$(head -c 4 "$work/user-private/mine.png" | tail -c 3)" = PNG ] || fail "no picture behind the user's own link"
echo "link test: planted links refused both ways, the user's own link written through"

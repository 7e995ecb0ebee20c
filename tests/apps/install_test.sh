#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a built tree into a fresh prefix and checks what a desktop needs:
# both programs (the renderer with its Qt text module), a valid desktop entry that opens plain-text files, and the
# icon in every theme size. Runs after the build (it installs, it does not
# build). Usage: install_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$2
prefix=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$prefix"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

log=$("$cmake" --install "$build" --prefix "$prefix" 2>&1) || fail "cmake --install failed: $log"

for prog in gridtint gridtint-render; do
    [ -x "$prefix/bin/$prog" ] || fail "bin/$prog is missing or not executable"
done
# The installed copy must run on its own, away from the build tree.
"$prefix/bin/gridtint-render" --help > /dev/null || fail "installed gridtint-render --help failed"
# ... and find its Qt text module, which it loads for a header line the
# built-in font lacks (here a file name in another script).
module=$(find "$prefix" -name gridtint-qt-text.so)
[ -n "$module" ] || fail "the Qt text module gridtint-qt-text.so is not installed"
src=$(cd "$(dirname "$0")/../.." && pwd)
cp "$src/examples/test3col.dat" "$prefix/数据.dat"
err=$(cd "$prefix" && "$prefix/bin/gridtint-render" --config "$src/examples/default.gcnf" \
        --output "$prefix/v.png" 数据.dat 2>&1) || fail "installed gridtint-render failed: $err"
[ -z "$err" ] || fail "installed gridtint-render said: $err"

entry=$prefix/share/applications/gridtint.desktop
[ -f "$entry" ] || fail "share/applications/gridtint.desktop is missing"
command -v desktop-file-validate > /dev/null || fail "desktop-file-validate not found (package desktop-file-utils)"
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate rejects the entry: $report"
# Hints (such as two main categories, which is meant) are advice; errors and
# warnings are not.
if grep -Eq '(error|warning):' <<< "$report"; then fail "desktop-file-validate: $report"; fi
expect() {  # expect KEY PATTERN: the entry's KEY line matches PATTERN
    grep -Eq "^$1=$2\$" "$entry" || fail "desktop entry: $1 does not match '$2'"
}
expect Type Application
expect Exec 'gridtint %[fF]'
expect Icon gridtint
expect Terminal false
expect MimeType '(.*;)?text/plain;.*'
expect Categories '(.*;)?Science;.*'
expect Categories '(.*;)?Education;.*'

for size in 16 22 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/gridtint.png
    [ -f "$icon" ] || fail "icon ${size}x${size} is missing"
    # PNG signature, then the IHDR chunk's big-endian width and height.
    read -r -a head <<< "$(od -An -v -tu1 -w24 -N24 "$icon")"
    [ "${head[*]:0:8}" = "137 80 78 71 13 10 26 10" ] || fail "icon ${size}x${size} is not a PNG"
    w=$(( (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19] ))
    h=$(( (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23] ))
    [ "$w" -eq "$size" ] && [ "$h" -eq "$size" ] || fail "icon ${size}x${size} is ${w}x${h}"
done
echo "install test: programs, desktop entry and icons in place under $prefix"

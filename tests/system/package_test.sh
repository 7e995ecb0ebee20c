#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the built tree (cpack, no new compile),
# checks its dependencies and contents, unpacks it into a scratch root as
# dpkg -x does and runs the unpacked gridtint-render on the example. With
# lintian installed, the package must have no error.
# Usage: package_test.sh CPACK BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
cpack=$1
build=$2
src=$3
version=$4
fail() { echo "package test: $*" >&2; exit 1; }
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

log=$("$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" 2>&1) || fail "cpack failed: $log"
deb=$work/out/gridtint_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "cpack made no $(basename "$deb"): $(ls "$work/out")"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6widgets6 libstdc++6; do
    grep -q "\(^\|, \)$lib\( \|,\|\$\)" <<< "$depends" || fail "Depends lacks $lib: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in usr/bin/gridtint usr/bin/gridtint-render \
         usr/share/man/man1/gridtint.1.gz usr/share/man/man1/gridtint-render.1.gz \
         usr/share/bash-completion/completions/gridtint-render usr/share/zsh/vendor-completions/_gridtint-render \
         usr/share/applications/gridtint.desktop usr/share/icons/hicolor/48x48/apps/gridtint.png \
         usr/share/metainfo/org.gridtint.gridtint.metainfo.xml usr/share/mime/packages/gridtint.xml \
         usr/share/doc/gridtint/manual.html usr/share/doc/gridtint/copyright; do
    grep -qx "\./$f" <<< "$contents" || fail "the package lacks /$f"
done
# Every picture the manual shows is in the package.
for pic in $(grep -o '<img [^>]*src="[^"]*"' "$build/doc/manual.html" | sed 's/.*src="//; s/"$//'); do
    grep -qx "\./usr/share/doc/gridtint/$pic" <<< "$contents" || fail "the package lacks the manual's $pic"
done

root=$work/root
dpkg -x "$deb" "$root"
[ "$("$root/usr/bin/gridtint-render" --version)" = "gridtint-render $version" ] ||
    fail "the unpacked gridtint-render is not version $version"
[ "$("$root/usr/bin/gridtint" --version)" = "gridtint $version" ] || fail "the unpacked gridtint is not version $version"
mkdir "$work/run"
cp "$src/examples/test3col.dat" "$src/examples/default.gcnf" "$work/run/"
err=$(cd "$work/run" && "$root/usr/bin/gridtint-render" --output map.png test3col.dat 2>&1) ||
    fail "the unpacked gridtint-render failed: $err"
[ -z "$err" ] || fail "the unpacked gridtint-render said: $err"
[ "$(od -An -tx1 -N8 "$work/run/map.png" | tr -d ' ')" = "89504e470d0a1a0a" ] || fail "map.png is not a PNG"
# The unpacked manual pages read as pages.
if command -v man > /dev/null; then
    MANWIDTH=80 man -l "$root/usr/share/man/man1/gridtint-render.1.gz" 2> /dev/null | grep -q "^OPTIONS" ||
        fail "the packaged gridtint-render.1.gz shows no OPTIONS"
fi

if command -v lintian > /dev/null; then
    report=$(lintian "$deb" 2>&1 | grep -v 'running with root privileges' || true)
    if grep -q '^E:' <<< "$report"; then fail "lintian: $report"; fi
    echo "package test: lintian: ${report:-clean}"
else
    echo "package test: lintian not installed; not checked"
fi
echo "package test: $(basename "$deb") built, unpacked and run"

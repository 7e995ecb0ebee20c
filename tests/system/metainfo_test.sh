#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The AppStream entry passes appstreamcli's checks (offline), and the MIME
# package gives .xyz files the type the desktop entry offers gridtint for.
# Skips (77) when appstreamcli is not installed.
# Usage: metainfo_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
fail() { echo "metainfo test: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

entry=$src/resources/gridtint.desktop
mime_types=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n')

# The MIME package, compiled as update-mime-database does on installation.
command -v update-mime-database > /dev/null || fail "update-mime-database not found (package shared-mime-info)"
mkdir -p "$work/mime/packages"
cp "$src/resources/gridtint-mime.xml" "$work/mime/packages/gridtint.xml"
out=$(update-mime-database "$work/mime" 2>&1) || fail "update-mime-database rejects the package: $out"
xyz_type=$(awk -F: '$3 == "*.xyz" {print $2}' "$work/mime/globs2")
[ -n "$xyz_type" ] || fail "the MIME package gives *.xyz no type"
grep -qx "$xyz_type" <<< "$mime_types" || fail "the desktop entry does not offer gridtint for $xyz_type (.xyz)"
grep -qx "$xyz_type text/plain" "$work/mime/subclasses" || fail "$xyz_type is not a kind of text/plain"

meta=$build/org.gridtint.gridtint.metainfo.xml
[ -f "$meta" ] || fail "$meta was not made"
# The entry names the desktop file that is installed, and offers the type.
grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$meta" ||
    fail "the metainfo's launchable is not $(basename "$entry")"
grep -q "<mediatype>$xyz_type</mediatype>" "$meta" || fail "the metainfo does not provide $xyz_type"
if ! command -v appstreamcli > /dev/null; then
    echo "metainfo test: appstreamcli not installed (package appstream); not validated"
    exit 77
fi
report=$(appstreamcli validate --no-net --pedantic "$meta" 2>&1) || fail "appstreamcli: $report"
echo "metainfo test: $report"

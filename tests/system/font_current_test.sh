#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The label font kept in the sources is the one this machine's Qt draws.
# Usage: font_current_test.sh GRIDTINT-FONTBAKE KEPT-SOURCE
set -euo pipefail
bake=$1 kept=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/gridtint-font.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bake" "$work/builtin_font.cpp" >/dev/null
if ! cmp -s "$work/builtin_font.cpp" "$kept"; then
  echo "The label font Qt draws here differs from the copy kept in $kept:" >&2
  diff "$kept" "$work/builtin_font.cpp" | head -20 >&2 || true
  echo "Bake it again (cmake --build build --target gridtint_bake_font), or configure with" >&2
  echo "-DGRIDTINT_BAKE_FONT=ON to bake it from this machine's Qt at build time." >&2
  exit 1
fi

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Recent files across a restart, for real on a virtual X server: the first
# run opens the example named on its command line and ends with Ctrl+Q; the
# second, started without a file, shows it as "1 test3col.dat" under
# File > Recent files and opens it from there with its two dialogs.
# Usage: recent_test.sh PROGRAM SOURCE_DIR [FOLDER for the screenshots]
set -euo pipefail
prog=$1
src=$2
shots=${3:-}
source "$src/tests/apps/xsetup.sh"
scratch_folder "$src/examples/test3col.dat" "$src/examples/default.gcnf"
[ -z "$shots" ] || trap 'cp -f "$work"/*.png "$shots"/ 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

cat > drive.sh <<'DRIVE'
set -euo pipefail
prog=$1
fail() { echo "recent test: $*" >&2; import -window root failed.png 2>/dev/null || true; exit 1; }
source "$2"

"$prog" test3col.dat > first.log 2>&1 &
pid=$!
main=$(await gridtint)
press "$(await 'Data file settings')" Return
press "$(await Data)" Return
main=$(await 'test3col.dat - gridtint')
press "$main" ctrl+q
ended "$pid" || fail "the first run did not end"
settings="$XDG_CONFIG_HOME/gridtint/gridtint.conf"
grep -q "test3col.dat" "$settings" || fail "no recent file kept in $settings"

"$prog" > second.log 2>&1 &
pid=$!
main=$(await gridtint)
press "$main" alt+f f
snap recent painted
press "$main" 1
press "$(await 'Data file settings')" Return
press "$(await Data)" Return
main=$(await 'test3col.dat - gridtint')
snap reopened painted
press "$main" ctrl+q
ended "$pid" || fail "the second run did not end"
echo ok
DRIVE
on_virtual_x 1024x768 bash drive.sh "$prog" "$src/tests/apps/xdrive.sh"

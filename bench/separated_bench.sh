#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Separated copies of a white-space table against the table itself:
# gridtint-render on FILE, on its comma copy and on its semicolon copy with
# decimal commas, in alternating rounds. Prints, per case, the median wall
# and processor (user + system) time and the greatest peak resident memory,
# and the median of each round's ratio to the white-space run of the same
# round (a ratio pair by pair holds while the machine's speed drifts).
#
# Usage: bench/separated_bench.sh RENDER FILE [RUNS]
#   RENDER  the gridtint-render program
#   FILE    a table of x y z between single blanks with one header line (for
#           instance the 4M-point one: gen_xyz.py 2000 2000 FILE, from the
#           peers' scripts)
#   RUNS    rounds (default 9)
# The copies FILE.comma.csv (sed 's/ /,/g') and FILE.semicolon.csv
# (sed 's/\./,/g; s/ /;/g') are made beside FILE when missing; the three
# runs must give the same grid cell for cell. Needs GNU time (/usr/bin/time).
set -euo pipefail
RENDER=$1
FILE=$2
RUNS=${3:-9}
COMMA=$FILE.comma.csv
SEMI=$FILE.semicolon.csv
[ -s "$COMMA" ] || sed 's/ /,/g' "$FILE" > "$COMMA"
[ -s "$SEMI" ] || sed 's/\./,/g; s/ /;/g' "$FILE" > "$SEMI"
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

args() {  # args CASE: the renderer's arguments for that case
    case $1 in
        space) echo "--set columnCount=3 --set headerLines=1 $FILE" ;;
        comma) echo "--set columnCount=3 --set headerLines=1 --set fieldSeparator=1 $COMMA" ;;
        semicolon) echo "--set columnCount=3 --set headerLines=1 --set fieldSeparator=2 --set decimalComma=1 $SEMI" ;;
    esac
}

run() {  # run CASE ROUND: appends "CASE ROUND wall cpu kilobytes" to $OUT/times
    local c=$1 t0 t1
    # shellcheck disable=SC2046
    t0=$EPOCHREALTIME
    /usr/bin/time -f "%U %S %M" -o "$OUT/res" "$RENDER" --output "$OUT/$c.png" $(args "$c") 2>/dev/null
    t1=$EPOCHREALTIME
    read -r user sys rss < "$OUT/res"
    echo "$c $2 $(echo "$t1 - $t0" | bc) $(echo "$user + $sys" | bc) $rss" >> "$OUT/times"
}

cases="space comma semicolon"
for c in $cases; do run "$c" 0; done  # warm-up, not counted
: > "$OUT/times"
for ((i = 1; i <= RUNS; ++i)); do
    for c in $cases; do run "$c" "$i"; done
done
for c in $cases; do
    # shellcheck disable=SC2046
    "$RENDER" --grid "$OUT/$c.grid" --output "$OUT/$c.png" $(args "$c") 2>/dev/null
done
cmp -s "$OUT/space.grid" "$OUT/comma.grid" && cmp -s "$OUT/space.grid" "$OUT/semicolon.grid" ||
    { echo "the grids differ" >&2; exit 1; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$OUT/times" <<'EOF'
import statistics, sys
wall, cpu, rss = {}, {}, {}
for line in open(sys.argv[1]):
    c, r, w, u, m = line.split()
    wall.setdefault(c, {})[r] = float(w)
    cpu.setdefault(c, {})[r] = float(u)
    rss[c] = max(rss.get(c, 0), int(m))
for c in wall:
    print(f"{c:9s} wall {statistics.median(wall[c].values()):6.3f} s  cpu {statistics.median(cpu[c].values()):6.3f} s"
          f"  of {len(wall[c])}  peak {rss[c] / 1024:6.1f} MiB")
for c in ("comma", "semicolon"):
    w = [wall[c][r] / wall["space"][r] for r in wall[c]]
    u = [cpu[c][r] / cpu["space"][r] for r in cpu[c]]
    print(f"{c} / space: wall {statistics.median(w):.2f} (pairs {min(w):.2f} to {max(w):.2f}),"
          f" cpu {statistics.median(u):.2f}")
EOF

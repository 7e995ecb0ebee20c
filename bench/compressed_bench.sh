#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Compressed data files against the plain one: gridtint-render on a text
# table, on its gzip -6 copy and on its zstd copy, beside zcat and zstd -dc
# alone (writing to /dev/null), in alternating rounds. Prints, per case, the
# median wall time and the greatest peak resident memory, and the ratios the
# reading is held to: the gzip render against zcat alone, the zstd render
# against the plain render.
#
# Usage: bench/compressed_bench.sh RENDER FILE [RUNS]
#   RENDER  the gridtint-render program
#   FILE    a table of x y z with one header line (for instance the 36M-point
#           one: gen_xyz.py 6000 6000 FILE, from the peers' scripts)
#   RUNS    rounds (default 5)
# The copies FILE.gz and FILE.zst are made beside FILE when missing.
# Needs: gzip, zstd, GNU time (/usr/bin/time).
set -euo pipefail
RENDER=$1
FILE=$2
RUNS=${3:-5}
[ -s "$FILE.gz" ] || gzip -6 -k -c "$FILE" > "$FILE.gz"
[ -s "$FILE.zst" ] || zstd -3 -q -c "$FILE" > "$FILE.zst"
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
# Each compressed copy under the plain file's name, in a folder of its own,
# so that the three pictures must come out byte for byte alike.
mkdir -p "$OUT/plain" "$OUT/gzip" "$OUT/zstd"
name=$(basename "$FILE")
ln -s "$(realpath "$FILE")" "$OUT/plain/$name"
ln -s "$(realpath "$FILE.gz")" "$OUT/gzip/$name"
ln -s "$(realpath "$FILE.zst")" "$OUT/zstd/$name"

run() {  # run CASE: appends "CASE seconds kilobytes" to $OUT/times
    local c=$1 t0 t1
    local cmd
    case $c in
        plain|gzip|zstd) cmd=(sh -c "cd '$OUT/$c' && '$RENDER' --set columnCount=3 --set headerLines=1 --output '$OUT/$c.png' '$name' 2>/dev/null") ;;
        zcat) cmd=(sh -c "zcat '$FILE.gz' > /dev/null") ;;
        zstd_d) cmd=(sh -c "zstd -dc '$FILE.zst' > /dev/null") ;;
    esac
    t0=$EPOCHREALTIME
    /usr/bin/time -f %M -o "$OUT/rss" "${cmd[@]}"
    t1=$EPOCHREALTIME
    echo "$c $(echo "$t1 - $t0" | bc) $(cat "$OUT/rss")" >> "$OUT/times"
}

cases="plain gzip zcat zstd zstd_d"
for c in $cases; do run "$c"; done  # warm-up, not counted
: > "$OUT/times"
for ((i = 0; i < RUNS; ++i)); do
    for c in $cases; do run "$c"; done
done
cmp -s "$OUT/plain.png" "$OUT/gzip.png" && cmp -s "$OUT/plain.png" "$OUT/zstd.png" ||
    { echo "the pictures differ" >&2; exit 1; }

python3 - "$OUT/times" <<'EOF'
import statistics, sys
times, rss = {}, {}
for line in open(sys.argv[1]):
    c, t, m = line.split()
    times.setdefault(c, []).append(float(t))
    rss[c] = max(rss.get(c, 0), int(m))
med = {c: statistics.median(v) for c, v in times.items()}
for c in times:
    print(f"{c:8s} median {med[c]:6.2f} s  of {len(times[c])}  peak {rss[c] / 1024:7.1f} MiB")
print(f"gzip render / zcat alone:    {med['gzip'] / med['zcat']:.2f}")
print(f"zstd render / plain render:  {med['zstd'] / med['plain']:.2f}")
print(f"zstd render / zstd -dc alone: {med['zstd'] / med['zstd_d']:.2f}")
print(f"gzip render / plain render:  {med['gzip'] / med['plain']:.2f}")
EOF

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tools/pregrid on a local cluster of two workers against the renderer's own
# binned load: points in five files of every form the tool reads (plain,
# gzip, bzip2, xz; blanks, commas, semicolons, tabs; header lines), some
# cells empty, some with two points of one z, some points on the bounds,
# halfway between nodes or outside the extent. Every cell that has a point
# must hold, bit for bit, what the renderer's binned load of the
# concatenated files holds there; the empty and overwritten cells must be
# the ones the load counts; and the written grid must open in the renderer
# as it is.
# Usage: pregrid_test.sh RENDER SOURCE_DIR
set -euo pipefail
render=$1
src=$2
py=
for cand in "${PYTHON:-}" python3 /usr/bin/python3; do
    [ -n "$cand" ] || continue
    if "$cand" -c 'import dask.distributed, numpy' 2>/dev/null; then py=$cand; break; fi
done
if [ -z "$py" ]; then echo "SKIP: no Python with dask.distributed and numpy"; exit 77; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/pregrid_test.XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cd "$work"
cp "$src/examples/default.gcnf" .

NX=1000 NY=500
X0=-2.5 X1=7.5 Y0=10 Y1=35
"$py" - "$NX" "$NY" "$X0" "$X1" "$Y0" "$Y1" <<'PY'
import bz2, gzip, lzma, sys
import numpy as np
nx, ny = int(sys.argv[1]), int(sys.argv[2])
x0, x1, y0, y1 = map(float, sys.argv[3:7])
rng = np.random.default_rng(37)
sx, sy = (x1 - x0) / (nx - 1), (y1 - y0) / (ny - 1)
col, row = np.meshgrid(np.arange(nx), np.arange(ny))
col, row = col.ravel(), row.ravel()
keep = rng.random(col.size) > 0.01          # about one cell in a hundred empty
col, row = col[keep], row[keep]
z = rng.normal(100, 30, col.size)
def near(c, lo, step, n):
    # Within a hair of half a step of the node, clipped to the extent.
    v = lo + (c + rng.uniform(-0.499, 0.499, c.size)) * step
    return np.clip(v, lo, lo + (n - 1) * step)
x, y = near(col, x0, sx, nx), near(row, y0, sy, ny)
twice = rng.random(col.size) < 0.1          # a second point of the same z
x = np.r_[x, near(col[twice], x0, sx, nx)]
y = np.r_[y, near(row[twice], y0, sy, ny)]
z = np.r_[z, z[twice]]
# Points exactly on the bounds and on the corner nodes.
edge = np.array([[x0, y0], [x1, y1], [x0, y1], [x1, y0], [x0, (y0 + y1) / 2], [(x0 + x1) / 2, y1]])
# Points outside the extent, which neither side places.
out = np.c_[rng.uniform(x1 + 1e-9, x1 + 5, 500), rng.uniform(y0, y1, 500)]
out2 = np.c_[rng.uniform(x0, x1, 500), rng.uniform(y0 - 5, y0 - 1e-9, 500)]
extra = np.r_[edge, out, out2]
# Their z is that of the cell's point when the cell has one, so that the
# last point placed in a cell never differs from its mean.
x = np.r_[x, extra[:, 0]]; y = np.r_[y, extra[:, 1]]
z = np.r_[z, np.full(extra.shape[0], 55.25)]
order = rng.permutation(x.size)
x, y, z = x[order], y[order], z[order]
# The edge points share cells with grid points: give those cells one z.
# Done after the shuffle on the whole set, by cell, as both sides place them.
def node(v, lo, hi, n):
    t = np.trunc((v - lo) * (n - 1) / (hi - lo) + 0.5)
    return np.clip(t, 0, n - 1).astype(np.int64)
inside = (x >= x0) & (x <= x1) & (y >= y0) & (y <= y1)
cell = np.where(inside, node(y, y0, y1, ny) * nx + node(x, x0, x1, nx), -1)
first = {}
for i in np.flatnonzero(inside & (z == 55.25)):
    first[cell[i]] = True
if first:
    hit = np.isin(cell, np.fromiter(first, dtype=np.int64))
    z[hit] = 55.25
rec = ["%r %r %r" % (a, b, c) for a, b, c in zip(x.tolist(), y.tolist(), z.tolist())]
parts = np.array_split(np.arange(len(rec)), 5)
forms = [("a.dat", open, " ", "x y z\n"),
         ("b.csv.gz", gzip.open, ",", "easting,northing,depth\n# survey B\n"),
         ("c.txt.bz2", bz2.open, ";", "x;y;z\n"),
         ("d.tsv.xz", lzma.open, "\t", "x\ty\tz\n"),
         ("e.dat", open, " ", "")]
with open("all.dat", "w") as whole:
    whole.write("x y z\n")
    for (name, opener, sep, head), idx in zip(forms, parts):
        lines = [rec[i] for i in idx]
        with opener("in_" + name, "wt") as f:
            f.write(head)
            f.write("".join(l.replace(" ", sep) + "\n" for l in lines))
        whole.write("".join(l + "\n" for l in lines))
print("points:", len(rec))
PY

"$py" "$src/tools/pregrid/pregrid.py" --workers 2 --extent "$X0" "$X1" "$Y0" "$Y1" --size "$NX" "$NY" \
    --output mean.dat --count count.dat 'in_*'

"$render" --detect --edit useRepair=1 --edit gridNx="$NX" --edit gridNy="$NY" \
    --edit xMin="$X0" --edit xMax="$X1" --edit yMin="$Y0" --edit yMax="$Y1" \
    --set autoProcess=0 --grid binned.txt all.dat 2> binned.log || { cat binned.log >&2; exit 1; }
counts=$(sed -n 's/.*GridPoints(Empty,Overwitten,Total)=(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p' binned.log)
[ -n "$counts" ] || { echo "pregrid test: no cell counts from the binned load" >&2; cat binned.log >&2; exit 1; }

# The tool's grid, opened as it is.
"$render" --detect --set autoProcess=0 --grid reread.txt --state reread.json mean.dat 2> reread.log \
    || { echo "pregrid test: the renderer does not open the written grid" >&2; cat reread.log >&2; exit 1; }

"$py" - "$NX" "$NY" $counts <<'PY'
import sys
import numpy as np
nx, ny, empty, over, total = map(int, sys.argv[1:6])
def grid_file(name):
    a = np.loadtxt(name, skiprows=1)
    assert a.shape == (nx * ny, 3), a.shape
    return a[:, 2].reshape(ny, nx), a[:, 0].reshape(ny, nx), a[:, 1].reshape(ny, nx)
mean, gx, gy = grid_file("mean.dat")
count = grid_file("count.dat")[0]
binned = np.loadtxt("binned.txt", ndmin=2)
reread = np.loadtxt("reread.txt", ndmin=2)
assert binned.shape == (ny, nx), binned.shape
has = count > 0
fail = []
if not np.array_equal(mean[has], binned[has]):
    bad = np.argwhere(has & (mean != binned))
    fail.append("%d cells differ from the binned load, first at row, col %s: %r against %r"
                % (len(bad), tuple(bad[0]), mean[tuple(bad[0])], binned[tuple(bad[0])]))
if not np.array_equal(np.isnan(mean), ~has):
    fail.append("the missing cells are not the empty ones")
if int((~has).sum()) != empty:
    fail.append("%d empty cells, the binned load counts %d" % ((~has).sum(), empty))
if int(count.sum() - has.sum()) != over:
    fail.append("%d overwritten points, the binned load counts %d" % (count.sum() - has.sum(), over))
if reread.shape != (ny, nx) or not np.array_equal(reread[has], mean[has]):
    fail.append("the renderer reads the written grid differently")
if not (empty > 0 and over > 0 and has.sum() > 0):
    fail.append("the fixture lacks empty or shared cells")
if fail:
    print("pregrid test: " + "\n  ".join(fail), file=sys.stderr)
    sys.exit(1)
print("pregrid test: %d cells equal to the binned load, %d empty, %d overwritten points, %d placed"
      % (has.sum(), empty, over, count.sum()))
PY

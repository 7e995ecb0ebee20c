#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Bin the x y z points of many text files into one grid on a Dask cluster.

Every point is placed in the cell gridtint's binned load would place it in,
and each cell keeps the mean, count, minimum and maximum of its points. The
mean grid is written as an ordered x y z file (a header line, then x fastest
from the lowest x and y, missing cells as nan) that gridtint opens as it is;
the counts go to a second file of the same layout, and the minima and maxima
to two more when asked.
"""

import argparse
import bz2
import glob
import gzip
import itertools
import lzma
import math
import sys
import time

import numpy as np

# Text handed to the parser at a time: a file of any size is read in pieces
# of bounded memory.
PIECE_BYTES = 32 << 20
SEPARATORS = bytes.maketrans(b",;\t", b"   ")


def open_bytes(path):
    """The file's bytes, decompressed by what its first bytes say it is."""
    with open(path, "rb") as f:
        magic = f.read(6)
    if magic[:2] == b"\x1f\x8b":
        return gzip.open(path, "rb")
    if magic[:3] == b"BZh":
        return bz2.open(path, "rb")
    if magic == b"\xfd7zXZ\x00":
        return lzma.open(path, "rb")
    return open(path, "rb")


def pieces(path):
    """The file's lines, separators made blanks, in lists of about
    PIECE_BYTES of text that end at a line end."""
    with open_bytes(path) as f:
        rest = b""
        while True:
            block = f.read(PIECE_BYTES)
            if not block:
                break
            block = rest + block
            cut = block.rfind(b"\n") + 1
            if cut == 0:
                rest = block
                continue
            rest = block[cut:]
            yield block[:cut].translate(SEPARATORS).decode("latin-1").splitlines()
        if rest.strip():
            yield rest.translate(SEPARATORS).decode("latin-1").splitlines()


def is_record(line):
    f = line.split()
    if len(f) < 3:
        return False
    try:
        float(f[0]), float(f[1]), float(f[2])
    except ValueError:
        return False
    return True


def parse_lines(lines):
    """x, y and z of the lines whose first three fields are numbers; other
    lines (headers, notes) are passed over."""
    if not lines:
        e = np.empty(0)
        return e, e, e
    try:
        a = np.loadtxt(lines, usecols=(0, 1, 2), ndmin=2, comments=None)
        return a[:, 0], a[:, 1], a[:, 2]
    except ValueError:
        pass
    # A piece with a line that is not a record: sorted out line by line,
    # which only the odd note within a file pays for.
    rows = [ln for ln in lines if is_record(ln)]
    if not rows:
        e = np.empty(0)
        return e, e, e
    a = np.loadtxt(rows, usecols=(0, 1, 2), ndmin=2, comments=None)
    return a[:, 0], a[:, 1], a[:, 2]


def nearest_node(v, lo, hi, nodes):
    # The same operations in the same order as the C++ rule, so that the
    # rounding, and with it the cell of a point halfway between two nodes,
    # is the same bit for bit.
    with np.errstate(invalid="ignore", divide="ignore"):
        t = (v - lo) * (nodes - 1) / (hi - lo) + 0.5
    t = np.where(np.isfinite(t), np.trunc(t), 0.0)
    return np.clip(t, 0, nodes - 1).astype(np.int64)


def cell_index(x, y, z, grid):
    """Flat cell indices (row * nx + col) of the points that have a cell, and
    their z values."""
    x0, x1, y0, y1, nx, ny = grid
    # A point on a bound is inside; a NaN coordinate or z lies in no cell.
    keep = (x >= x0) & (x <= x1) & (y >= y0) & (y <= y1) & np.isfinite(z)
    x, y, z = x[keep], y[keep], z[keep]
    col = nearest_node(x, x0, x1, nx)
    row = nearest_node(y, y0, y1, ny)
    return row * nx + col, z


class Cells:
    """Sum, count, minimum and maximum of every cell, as flat arrays."""

    def __init__(self, size):
        self.sum = np.zeros(size)
        self.count = np.zeros(size, dtype=np.int64)
        self.min = np.full(size, np.inf)
        self.max = np.full(size, -np.inf)
        self.points = 0

    def add(self, idx, z):
        if idx.size == 0:
            return
        size = self.sum.size
        self.sum += np.bincount(idx, weights=z, minlength=size)
        self.count += np.bincount(idx, minlength=size)
        order = np.argsort(idx, kind="stable")
        si, sz = idx[order], z[order]
        starts = np.flatnonzero(np.r_[True, si[1:] != si[:-1]])
        cells = si[starts]
        # The cells of a piece are distinct, so a plain gather and scatter
        # does what the much slower ufunc.at would.
        self.min[cells] = np.minimum(self.min[cells], np.minimum.reduceat(sz, starts))
        self.max[cells] = np.maximum(self.max[cells], np.maximum.reduceat(sz, starts))
        self.points += idx.size

    def merge(self, other):
        self.sum += other.sum
        self.count += other.count
        np.minimum(self.min, other.min, out=self.min)
        np.maximum(self.max, other.max, out=self.max)
        self.points += other.points
        return self


def bin_file(path, grid):
    """The cells of one file's points; returned with the records read."""
    cells = Cells(grid[4] * grid[5])
    records = 0
    first = True
    for lines in pieces(path):
        if first:
            # Header lines are passed over here, so that the pieces after
            # them take the parser's quick path.
            skip = 0
            while skip < len(lines) and not is_record(lines[skip]):
                skip += 1
            lines = lines[skip:]
            first = not lines
        x, y, z = parse_lines(lines)
        records += x.size
        idx, zz = cell_index(x, y, z, grid)
        cells.add(idx, zz)
    return cells, records


def merge_pair(a, b):
    ca, ra = a
    cb, rb = b
    return ca.merge(cb), ra + rb


def node_values(lo, hi, nodes):
    step = (hi - lo) / (nodes - 1) if nodes > 1 else 0.0
    return [lo + i * step for i in range(nodes)]


def fmt(v):
    if math.isnan(v):
        return "nan"
    return repr(float(v))


def write_grid(path, values, grid, name):
    x0, x1, y0, y1, nx, ny = grid
    xs = [fmt(v) for v in node_values(x0, x1, nx)]
    ys = node_values(y0, y1, ny)
    with open(path, "w") as out:
        out.write("x y %s\n" % name)
        for r in range(ny):
            yv = fmt(ys[r])
            row = values[r * nx:(r + 1) * nx]
            out.write("".join("%s %s %s\n" % (xs[c], yv, fmt(row[c])) for c in range(nx)))


def main(argv=None):
    p = argparse.ArgumentParser(
        description="Bin x y z points of many text files into the cells of one grid on a Dask cluster, "
        "as gridtint's binned load places them, and write the mean grid and the counts as ordered "
        "x y z files gridtint opens as they are.")
    p.add_argument("pattern", nargs="+", help="file names or glob patterns of the x y z text files "
                   "(plain, gzip, bzip2 or xz; fields split by blanks, tabs, commas or semicolons)")
    p.add_argument("--extent", nargs=4, type=float, metavar=("XMIN", "XMAX", "YMIN", "YMAX"),
                   required=True, help="the grid's outer nodes; points outside are left out")
    g = p.add_mutually_exclusive_group(required=True)
    g.add_argument("--size", nargs=2, type=int, metavar=("NX", "NY"), help="nodes along x and y")
    g.add_argument("--cell", nargs=2, type=float, metavar=("DX", "DY"),
                   help="the node step along x and y; the extent's far bounds are moved out to a whole "
                   "number of steps")
    p.add_argument("--output", required=True, help="the mean grid (x y z, x fastest)")
    p.add_argument("--count", help="the count grid (default: OUTPUT with .count before the extension)")
    p.add_argument("--minmax", action="store_true", help="also write OUTPUT.min and OUTPUT.max")
    p.add_argument("--scheduler", help="address of a running dask.distributed scheduler "
                   "(default: a local cluster)")
    p.add_argument("--workers", type=int, default=None, help="workers of the local cluster")
    p.add_argument("--threads", type=int, default=1, help="threads per worker of the local cluster")
    p.add_argument("--quiet", action="store_true")
    args = p.parse_args(argv)

    files = sorted(set(itertools.chain.from_iterable(
        sorted(glob.glob(pat)) or [pat] for pat in args.pattern)))
    x0, x1, y0, y1 = args.extent
    if args.size:
        nx, ny = args.size
    else:
        dx, dy = args.cell
        nx = int(math.ceil((x1 - x0) / dx - 1e-9)) + 1
        ny = int(math.ceil((y1 - y0) / dy - 1e-9)) + 1
        x1 = x0 + (nx - 1) * dx
        y1 = y0 + (ny - 1) * dy
    if nx < 1 or ny < 1 or not x1 >= x0 or not y1 >= y0:
        p.error("the grid needs at least one node each way and an extent with XMIN <= XMAX, YMIN <= YMAX")
    grid = (x0, x1, y0, y1, nx, ny)

    from dask.distributed import Client, LocalCluster

    if args.scheduler:
        client = Client(args.scheduler)
        cluster = None
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=args.threads,
                               processes=True, dashboard_address=None)
        client = Client(cluster)
        client.wait_for_workers(len(cluster.workers))
    # The rate is that of the binning, not of starting a cluster.
    start = time.monotonic()
    try:
        futures = [client.submit(bin_file, f, grid, pure=False) for f in files]
        # Pairs are merged on the workers as they finish, so that only one
        # set of cells comes back to this process.
        while len(futures) > 1:
            nxt = [client.submit(merge_pair, futures[i], futures[i + 1])
                   for i in range(0, len(futures) - 1, 2)]
            if len(futures) % 2:
                nxt.append(futures[-1])
            futures = nxt
        cells, records = futures[0].result()
        workers = len(client.scheduler_info()["workers"])
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    elapsed = time.monotonic() - start

    with np.errstate(invalid="ignore", divide="ignore"):
        mean = np.where(cells.count > 0, cells.sum / np.maximum(cells.count, 1), np.nan)
    write_grid(args.output, mean, grid, "z")
    count_path = args.count
    if count_path is None:
        stem, dot, ext = args.output.rpartition(".")
        count_path = stem + ".count." + ext if dot and "/" not in ext else args.output + ".count"
    write_grid(count_path, cells.count.astype(np.float64), grid, "count")
    if args.minmax:
        empty = cells.count == 0
        write_grid(args.output + ".min", np.where(empty, np.nan, cells.min), grid, "min")
        write_grid(args.output + ".max", np.where(empty, np.nan, cells.max), grid, "max")
    if not args.quiet:
        print("pregrid: %d files, %d records, %d placed in %d of %d cells; %.2f s on %d workers "
              "(%.0f records per second per worker)"
              % (len(files), records, cells.points, int((cells.count > 0).sum()), nx * ny, elapsed,
                 workers, records / elapsed / max(workers, 1)), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env bash
# Writes the layout fixtures of tests/data/separated_test.cpp with the tools
# users write such files with (R, pandas, numpy, GDAL). Not run by the tests
# or CI: the files it wrote are committed. Every file holds the same 4 x 3
# grid, z = 100 * row + column + 0.25 at x = column (0..3), y = 10 + row,
# apart from the cases that say otherwise.
set -euo pipefail
cd "$(dirname "$0")"
Rscript - <<'R'
d <- expand.grid(x = 0:3, y = 10:12)
d$z <- 100 * (d$y - 10) + d$x + 0.25
write.table(d, "space_header.txt", quote = FALSE, row.names = FALSE)
write.table(d, "r_write_table.txt")
write.table(d, "tab.tsv", sep = "\t", quote = FALSE, row.names = FALSE)
write.csv(d, "comma_quoted_header.csv", row.names = FALSE)
write.csv(d, "comma_row_names.csv")
write.csv2(d, "semicolon_decimal_comma.csv", row.names = FALSE)
n <- d; n$z[6] <- NA
write.csv(n, "na.csv", row.names = FALSE)
s <- d[order(d$x, d$y), ]
write.table(s, "y_fastest.txt", row.names = FALSE)
m <- expand.grid(month = 1:12, year = 2001:2003)
m$value <- m$year * 100 + m$month
m <- m[1:(12 * 2 + 4), ]
write.csv(m, "short_last_row.csv", row.names = FALSE)
R
/usr/bin/python3 - <<'PY'
import numpy as np, pandas as pd
x, y = np.meshgrid(np.arange(4.0), np.arange(10.0, 13.0))
z = 100 * (y - 10) + x + 0.25
d = pd.DataFrame({"x": x.ravel(), "y": y.ravel(), "z": z.ravel()})
d.to_csv("crlf.csv", index=False, line_terminator="\r\n")
e = d.copy(); e.loc[5, "z"] = np.nan
e.to_csv("empty_field.csv", index=False)
a = np.column_stack([x.ravel(), y.ravel(), z.ravel()])
np.savetxt("no_header.txt", a, fmt="%g")
np.savetxt("comment_header.txt", a, fmt="%g", header="x y z\nwritten by numpy savetxt")
b = a.copy(); b[5, 2] = -9999
np.savetxt("nodata_9999.txt", b, fmt="%g", header="x y z", comments="")
c = a.copy().astype(object); c[5, 2] = "---"
with open("dashes.txt", "w") as f:
    f.write("x y z\n")
    for r in c: f.write("%g %g %s\n" % tuple(r))
rng = np.random.default_rng(7)
p = pd.DataFrame({"lon": rng.uniform(5, 15, 400), "lat": rng.uniform(45, 50, 400)})
p["elev"] = np.round(1000 + 50 * p.lon - 30 * p.lat, 3)
p.to_csv("scattered.csv", index=False)
PY
/usr/bin/python3 - <<'PY'
import csv
rows = [(x, y, 100 * (y - 10) + x + 0.25) for y in range(10, 13) for x in range(4)]
with open("bom_excel.csv", "w", newline="", encoding="utf-8-sig") as f:
    w = csv.writer(f)  # the excel dialect: comma, CR LF
    w.writerow(["x", "y", "z"])
    for x, y, z in rows: w.writerow([x, y, z])
with open("bom_excel_semicolon.csv", "w", newline="", encoding="utf-8-sig") as f:
    w = csv.writer(f, delimiter=";")
    w.writerow(["x", "y", "z"])
    for x, y, z in rows: w.writerow([x, y, str(z).replace(".", ",")])
with open("bom_no_header.csv", "w", newline="", encoding="utf-8-sig") as f:
    w = csv.writer(f)
    for x, y, z in rows: w.writerow([x, y, z])
PY
# Falling coordinates and compressed copies (GMT 6.4.0, GDAL 3.6.2,
# numpy 1.24, gzip 1.12, bzip2 1.0.8, XZ Utils 5.4.1, zstd 1.5.4).
tail -n +2 space_header.txt > asc.tmp
gmt xyz2grd asc.tmp -R0/3/10/12 -I1/1 -Ggrid.tmp.nc
gdal_translate -q -of XYZ grid.tmp.nc gdal_descending_y.xyz
rm -f asc.tmp grid.tmp.nc gdal_descending_y.xyz.aux.xml gmt.history
/usr/bin/python3 - <<'PY'
import numpy as np
x, y = np.meshgrid(np.arange(4.0), np.arange(10.0, 13.0))
z = 100 * (y - 10) + x + 0.25
a = np.column_stack([x[:, ::-1].ravel(), y[:, ::-1].ravel(), z[:, ::-1].ravel()])
np.savetxt("descending_x.txt", a, fmt="%g", header="x y z", comments="")
img = z[::-1]
rows, cols = np.mgrid[0:3, 0:4]
np.savetxt("image_rows.txt", np.column_stack([cols.ravel(), 12.0 - rows.ravel(), img.ravel()]))
PY
gzip -6 -n -k -f space_header.txt
bzip2 -9 -k -f space_header.txt
xz -6 -k -f space_header.txt
zstd -3 -q -k -f space_header.txt

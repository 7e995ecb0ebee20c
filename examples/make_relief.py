#!/usr/bin/env python3
"""Writes relief.dat: an elevation model of our own, 241 x 181 nodes 25 m
apart, with two hills, a meandering channel and a 40 m fault scarp. With a
second file name, also a field on the same nodes to color by and shade by
the relief (Map > "Shade by..."): a made-up gravity anomaly, a dense body
under the middle and a light one in the south-west, in milligals."""
import math
import sys

out = open(sys.argv[1], "w") if len(sys.argv) > 1 else sys.stdout
out.write("x y elevation\n")
for r in range(181):
    for c in range(241):
        x, y = c * 25.0, r * 25.0
        z = 420 * math.exp(-((x - 1800) ** 2 + (y - 3000) ** 2) / 1.6e6)
        z += 300 * math.exp(-((x - 4300) ** 2 + (y - 1500) ** 2) / 1.0e6)
        z += 60 * math.sin(x / 420) * math.cos(y / 310)
        z -= 90 * math.exp(-(((y - (2200 + 300 * math.sin(x / 700))) / 160) ** 2))
        z += 40 if x + 0.6 * y > 4200 else 0
        z += 0.02 * y
        out.write(f"{x:.1f} {y:.1f} {z:.3f}\n")
out.close()

if len(sys.argv) > 2:
    with open(sys.argv[2], "w") as field:
        field.write("x y anomaly\n")
        for r in range(181):
            for c in range(241):
                x, y = c * 25.0, r * 25.0
                g = 30 * math.exp(-((x - 3000) ** 2 + (y - 2200) ** 2) / 4e6)
                g -= 12 * math.exp(-((x - 1000) ** 2 + (y - 800) ** 2) / 1e6)
                field.write(f"{x:.1f} {y:.1f} {g:.4f}\n")

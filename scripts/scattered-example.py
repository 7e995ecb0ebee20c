#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes examples/scattered.dat: 155 points scattered along a winding
valley, with z from a smooth surface (high by the valley's floor, falling
away from it, a gentle slope across), so that the true map is known."""
import math
import random

random.seed(155)


def river_x(y):
    # The valley's floor winds north along this line.
    return 179400 + 500 * math.sin((y - 329700) / 700)


def surface(x, y):
    d = x - river_x(y)
    return 120 + 900 * math.exp(-(d / 600) ** 2) + 0.04 * (y - 329700) + 60 * math.sin(x / 400)


points = []
while len(points) < 155:
    y = random.uniform(329700, 333600)
    # Most samples lie near the floor, a few across the whole width.
    x = random.gauss(river_x(y), 500) if random.random() < 0.8 else random.uniform(178600, 181400)
    if not 178600 <= x <= 181400:
        continue
    points.append((x, y, surface(x, y)))

with open("examples/scattered.dat", "w") as out:
    out.write("x y zinc\n")
    for x, y, z in points:
        out.write("%.1f %.1f %.2f\n" % (x, y, z))

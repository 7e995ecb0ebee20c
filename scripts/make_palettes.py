#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes perceptually uniform, colour-blind-safe palette files.

Each file holds one "value red green blue" line per entry. A palette entry
colours the map values above its own value up to the next entry's value, so
N entries spread over LOW..HIGH get the values LOW, LOW + w, ... with
w = (HIGH - LOW) / N, and the last entry takes everything above HIGH - w.

    scripts/make_palettes.py                       # the files of examples/palettes
    scripts/make_palettes.py --range 0 120 --entries 24 --output mine

Only the Python standard library is used.

Sources of the figures below (published colour-map definitions; the code is
ours):
- viridis and magma: the 256-entry tables published by Stéfan van der Walt
  and Nathaniel Smith with matplotlib 1.5 (2015). Every 8th entry and the
  last one are kept as anchors.
- cividis: the 256-entry table of Nuñez, Anderton and Renslow, "Optimizing
  colormaps with consideration for color vision deficiency to enable accurate
  interpretation of scientific data", PLOS ONE 13(7), 2018; anchors taken as
  for viridis.
- coolwarm: Kenneth Moreland, "Diverging Color Maps for Scientific
  Visualization", ISVC 2009: the end colours (59, 76, 192) and (180, 4, 38)
  and the interpolation through the Msh colour space with a white middle,
  computed here from the paper's equations.
Between anchors the colours are interpolated linearly in CIELAB (D65), so
lightness keeps changing evenly between them.
"""

import argparse
import math
import os
import sys

MAX_ENTRIES = 256  # the most entries the program reads from a palette file

# (index in the published 256-entry table, red, green, blue) in 0..1.
VIRIDIS = [
    (0, 0.267004, 0.004874, 0.329415),
    (8, 0.277018, 0.050344, 0.375715),
    (16, 0.282327, 0.094955, 0.417331),
    (24, 0.282884, 0.135920, 0.453427),
    (32, 0.278826, 0.175490, 0.483397),
    (40, 0.270595, 0.214069, 0.507052),
    (48, 0.258965, 0.251537, 0.524736),
    (56, 0.244972, 0.287675, 0.537260),
    (64, 0.229739, 0.322361, 0.545706),
    (72, 0.214298, 0.355619, 0.551184),
    (80, 0.199430, 0.387607, 0.554642),
    (88, 0.185556, 0.418570, 0.556753),
    (96, 0.172719, 0.448791, 0.557885),
    (104, 0.160665, 0.478540, 0.558115),
    (112, 0.149039, 0.508051, 0.557250),
    (120, 0.137770, 0.537492, 0.554906),
    (128, 0.127568, 0.566949, 0.550556),
    (136, 0.120565, 0.596422, 0.543611),
    (144, 0.120638, 0.625828, 0.533488),
    (152, 0.132268, 0.655014, 0.519661),
    (160, 0.157851, 0.683765, 0.501686),
    (168, 0.196571, 0.711827, 0.479221),
    (176, 0.246070, 0.738910, 0.452024),
    (184, 0.304148, 0.764704, 0.419943),
    (192, 0.369214, 0.788888, 0.382914),
    (200, 0.440137, 0.811138, 0.340967),
    (208, 0.515992, 0.831158, 0.294279),
    (216, 0.595839, 0.848717, 0.243329),
    (224, 0.678489, 0.863742, 0.189503),
    (232, 0.762373, 0.876424, 0.137064),
    (240, 0.845561, 0.887322, 0.099702),
    (248, 0.926106, 0.897330, 0.104071),
    (255, 0.993248, 0.906157, 0.143936),
]

CIVIDIS = [
    (0, 0.000000, 0.135112, 0.304751),
    (8, 0.000000, 0.157932, 0.357521),
    (16, 0.000000, 0.178802, 0.414764),
    (24, 0.017852, 0.198528, 0.441248),
    (32, 0.103401, 0.220406, 0.435790),
    (40, 0.154261, 0.242475, 0.430120),
    (48, 0.195057, 0.264372, 0.425924),
    (56, 0.230871, 0.286134, 0.423498),
    (64, 0.263738, 0.307831, 0.422789),
    (72, 0.294669, 0.329531, 0.423716),
    (80, 0.324250, 0.351289, 0.426250),
    (88, 0.352892, 0.373153, 0.430226),
    (96, 0.380830, 0.395164, 0.435653),
    (104, 0.408226, 0.417357, 0.442570),
    (112, 0.435168, 0.439763, 0.451134),
    (120, 0.461616, 0.462405, 0.461969),
    (128, 0.488697, 0.485318, 0.471008),
    (136, 0.517920, 0.508454, 0.472707),
    (144, 0.547840, 0.531895, 0.471704),
    (152, 0.578236, 0.555673, 0.468724),
    (160, 0.609105, 0.579816, 0.463638),
    (168, 0.640352, 0.604354, 0.456791),
    (176, 0.671991, 0.629316, 0.448018),
    (184, 0.704037, 0.654731, 0.437147),
    (192, 0.736488, 0.680629, 0.424028),
    (200, 0.769353, 0.707035, 0.408516),
    (208, 0.802667, 0.733978, 0.390153),
    (216, 0.836429, 0.761483, 0.368747),
    (224, 0.870717, 0.789572, 0.343333),
    (232, 0.905589, 0.818257, 0.312889),
    (240, 0.941147, 0.847530, 0.275815),
    (248, 0.977780, 0.877281, 0.227954),
    (255, 0.995737, 0.909344, 0.217772),
]

MAGMA = [
    (0, 0.001462, 0.000466, 0.013866),
    (8, 0.013708, 0.011771, 0.068667),
    (16, 0.039608, 0.031090, 0.133515),
    (24, 0.074257, 0.052017, 0.202660),
    (32, 0.113094, 0.065492, 0.276784),
    (40, 0.159018, 0.068354, 0.352688),
    (48, 0.211718, 0.061992, 0.418647),
    (56, 0.265447, 0.060237, 0.461840),
    (64, 0.316654, 0.071690, 0.485380),
    (72, 0.366012, 0.090314, 0.497960),
    (80, 0.414709, 0.110431, 0.504662),
    (88, 0.463508, 0.129893, 0.507652),
    (96, 0.512831, 0.148179, 0.507648),
    (104, 0.562866, 0.165368, 0.504692),
    (112, 0.613617, 0.181811, 0.498536),
    (120, 0.664915, 0.198075, 0.488836),
    (128, 0.716387, 0.214982, 0.475290),
    (136, 0.767398, 0.233705, 0.457755),
    (144, 0.816914, 0.255895, 0.436461),
    (152, 0.863320, 0.283729, 0.412403),
    (160, 0.904281, 0.319610, 0.388137),
    (168, 0.937221, 0.364929, 0.368567),
    (176, 0.960949, 0.418323, 0.359630),
    (184, 0.976690, 0.476226, 0.364466),
    (192, 0.986700, 0.535582, 0.382210),
    (200, 0.992785, 0.594891, 0.410283),
    (208, 0.996096, 0.653659, 0.446213),
    (216, 0.997325, 0.711848, 0.488154),
    (224, 0.996898, 0.769591, 0.534892),
    (232, 0.995131, 0.827052, 0.585701),
    (240, 0.992440, 0.884330, 0.640099),
    (248, 0.989434, 0.941470, 0.697519),
    (255, 0.987053, 0.991438, 0.749504),
]

COOLWARM_ENDS = ((59, 76, 192), (180, 4, 38))

# D65 white of sRGB, Y = 1.
WHITE = (0.95047, 1.0, 1.08883)


def srgb_to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def linear_to_srgb(c):
    return 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055


def rgb_to_lab(rgb):
    r, g, b = (srgb_to_linear(c) for c in rgb)
    xyz = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b,
           0.2126729 * r + 0.7151522 * g + 0.0721750 * b,
           0.0193339 * r + 0.1191920 * g + 0.9503041 * b)

    def f(t):
        return t ** (1 / 3) if t > (6 / 29) ** 3 else t / (3 * (6 / 29) ** 2) + 4 / 29

    fx, fy, fz = (f(v / w) for v, w in zip(xyz, WHITE))
    return (116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz))


def lab_to_rgb(lab):
    L, a, b = lab
    fy = (L + 16) / 116
    fx = fy + a / 500
    fz = fy - b / 200

    def finv(t):
        return t ** 3 if t > 6 / 29 else 3 * (6 / 29) ** 2 * (t - 4 / 29)

    x, y, z = (finv(t) * w for t, w in zip((fx, fy, fz), WHITE))
    r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z
    g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z
    bl = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z
    return tuple(linear_to_srgb(min(1.0, max(0.0, c))) for c in (r, g, bl))


def lerp(p, q, f):
    return tuple(x + (y - x) * f for x, y in zip(p, q))


def anchored(anchors):
    """A colour map t in 0..1 -> sRGB through the anchors, linear in CIELAB."""
    positions = [a[0] / 255 for a in anchors]
    labs = [rgb_to_lab(a[1:]) for a in anchors]

    def colour(t):
        t = min(1.0, max(0.0, t))
        i = 0
        while i < len(positions) - 2 and t > positions[i + 1]:
            i += 1
        f = (t - positions[i]) / (positions[i + 1] - positions[i])
        return lab_to_rgb(lerp(labs[i], labs[i + 1], f))

    return colour


def lab_to_msh(lab):
    m = math.sqrt(sum(c * c for c in lab))
    s = math.acos(lab[0] / m) if m > 0 else 0.0
    h = math.atan2(lab[2], lab[1])
    return (m, s, h)


def msh_to_lab(msh):
    m, s, h = msh
    return (m * math.cos(s), m * math.sin(s) * math.cos(h), m * math.sin(s) * math.sin(h))


def adjust_hue(saturated, m_unsaturated):
    """Hue for an unsaturated point next to a saturated one (Moreland)."""
    m, s, h = saturated
    if m >= m_unsaturated:
        return h
    spin = s * math.sqrt(m_unsaturated ** 2 - m ** 2) / (m * math.sin(s))
    return h + spin if h > -math.pi / 3 else h - spin


def diverging(low, high):
    """Moreland's diverging map between two sRGB 0..255 end colours."""
    msh1 = lab_to_msh(rgb_to_lab([c / 255 for c in low]))
    msh2 = lab_to_msh(rgb_to_lab([c / 255 for c in high]))

    def colour(t):
        t = min(1.0, max(0.0, t))
        a, b = msh1, msh2
        hue_gap = abs(a[2] - b[2])
        hue_gap = min(hue_gap, 2 * math.pi - hue_gap)
        if a[1] > 0.05 and b[1] > 0.05 and hue_gap > math.pi / 3:
            # Both ends saturated and far apart in hue: pass through white.
            mid = max(a[0], b[0], 88.0)
            if t < 0.5:
                b, t = (mid, 0.0, 0.0), 2 * t
            else:
                a, t = (mid, 0.0, 0.0), 2 * t - 1
        if a[1] < 0.05 and b[1] > 0.05:
            a = (a[0], a[1], adjust_hue(b, a[0]))
        elif b[1] < 0.05 and a[1] > 0.05:
            b = (b[0], b[1], adjust_hue(a, b[0]))
        return lab_to_rgb(msh_to_lab(lerp(a, b, t)))

    return colour


PALETTES = {
    "viridis": anchored(VIRIDIS),
    "cividis": anchored(CIVIDIS),
    "magma": anchored(MAGMA),
    "coolwarm": diverging(*COOLWARM_ENDS),
}


def palette_lines(colour, low, high, entries):
    width = (high - low) / entries
    lines = []
    for k in range(entries):
        t = k / (entries - 1) if entries > 1 else 0.5
        rgb = [int(round(c * 255)) for c in colour(t)]
        lines.append("%.12g %d %d %d\n" % (low + k * width, *rgb))
    return lines


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--range", nargs=2, type=float, metavar=("LOW", "HIGH"),
                        default=(2.0, 9.0),
                        help="the data values the palette spans (default 2 9, the example data)")
    parser.add_argument("--entries", type=int, default=14,
                        help="entries per palette, 2 to %d (default 14)" % MAX_ENTRIES)
    parser.add_argument("--output", default=os.path.join(here, "..", "examples", "palettes"),
                        help="folder for the .pal files (default examples/palettes)")
    parser.add_argument("names", nargs="*", metavar="NAME", help="palettes to write (default all: %s)" % ", ".join(sorted(PALETTES)))
    args = parser.parse_args(argv)
    low, high = args.range
    if not low < high:
        parser.error("LOW must be below HIGH")
    unknown = [n for n in args.names if n not in PALETTES]
    if unknown:
        parser.error("unknown palette %s" % unknown[0])
    if not 2 <= args.entries <= MAX_ENTRIES:
        parser.error("--entries must be 2 to %d" % MAX_ENTRIES)
    os.makedirs(args.output, exist_ok=True)
    for name in args.names or sorted(PALETTES):
        path = os.path.join(args.output, name + ".pal")
        with open(path, "w", encoding="ascii", newline="\n") as out:
            out.writelines(palette_lines(PALETTES[name], low, high, args.entries))
        print("wrote", os.path.normpath(path))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

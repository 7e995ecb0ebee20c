#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# docs/scattered.png: examples/scattered.dat gridded by the binned load with
# its repair, by linear interpolation and by natural neighbours, side by
# side on the same grid. Needs a build in build/ and ImageMagick.
set -eu
cd "$(dirname "$0")/.."
render=build/apps/gridtint-render/gridtint-render
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The color range is typed first: focus into its boxes shows the dialog's
# copy again, which would undo a grid size typed before it.
common="--set columnCount=3 --set mapWidth=280 --set mapHeight=390 --set mapLeft=95 --set mapTop=45
  --set scaleLength=200 --set noDataColor=0xE0E0E0 --set hTickCount=3 --set hLabelDecimals=0
  --set vLabelDecimals=0 --set scaleDecimals=0 --edit autoColorRange=0 --edit colorZmin=100 --edit colorZmax=1300
  --edit gridNx=70 --edit gridNy=98"
# shellcheck disable=SC2086
$render $common --set useRepair=1 --set repairLoops=100 --edit repairMode=1 --canvas 470x470 \
  --output "$tmp/a.png" examples/scattered.dat 2>/dev/null
# shellcheck disable=SC2086
$render $common --set gridMethod=1 --canvas 470x470 --output "$tmp/b.png" examples/scattered.dat 2>/dev/null
# shellcheck disable=SC2086
$render $common --set gridMethod=2 --canvas 470x470 --output "$tmp/c.png" examples/scattered.dat 2>/dev/null
label() { convert "$1" -gravity north -background white -splice 0x26 -font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -pointsize 16 -annotate +0+4 "$2" "$3"; }
label "$tmp/a.png" "nearest cell + repair (average)" "$tmp/a2.png"
label "$tmp/b.png" "linear (Delaunay)" "$tmp/b2.png"
label "$tmp/c.png" "natural neighbour" "$tmp/c2.png"
convert "$tmp/a2.png" "$tmp/b2.png" "$tmp/c2.png" +append docs/scattered.png

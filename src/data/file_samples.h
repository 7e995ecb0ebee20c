// SPDX-License-Identifier: GPL-3.0-or-later
// A coarse grid of a large data file from a few thousand records read at
// evenly spread places, for a first look while the file is still being read
// in full: the head gives the ordered layout (the first row's length and
// the steps), the last record gives the grid's extent, and each sample is
// the first whole line after an offset where a record of a wanted grid node
// should start, placed by its own x and y.
//
// It does not survey, load or change AppState, and its reading is not that
// of the C library's formatted input: it takes one record a line, and gives
// up (returns false) on anything it cannot place, such as records spread
// over lines, a head without a whole first row, a last record off the
// grid the head describes, or a compressed file (which cannot be read at an
// offset). Nothing depends on it but the look of a preview.
//
// Threads: the caller's only; it opens the file itself and closes it again.
#pragma once

#include <cstddef>
#include <vector>


namespace gridtint {

struct AppState;

struct FileSampleLimits {
    // Coarse nodes along each side at most.
    int maxNodes = 96;
    // The head read to find the layout; a first row longer than that cannot
    // be placed.
    std::size_t headBytes = std::size_t(4) << 20;
    // Time for reading the samples; rows of nodes are read in an order that
    // spreads them over the grid, so stopping early leaves a coarser map.
    double seconds = 0.12;
};

struct FileSamples {
    // The whole grid as the ordered load would lay it out: gridNx columns,
    // gridNy rows, xFirst as the survey finds it, and its bounds.
    int gridNx = 0, gridNy = 0, xFirst = 0;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    // The least and greatest finite z of the samples (takeLog applied).
    double zMin = 0, zMax = 0;
    // The coarse grid, row 0 first, nodes evenly spread over the whole
    // grid's rows and columns (the first and last of each included); a node
    // no sample reached takes the value of a nearest one that was. A
    // missing z stays NaN.
    int cols = 0, rows = 0;
    std::vector<double> z;
    // How many nodes were read from the file.
    int sampled = 0;
};

// Reads samples of s.dataFileName with the layout fields of s (columnCount,
// the three field numbers, headerLines, takeLog). True with out filled when
// the layout could be placed and at least one finite z was read.
bool sampleDataFile(const AppState& s, FileSamples& out, const FileSampleLimits& limits = {});

}  // namespace gridtint

// Small data files shared by the data layer's tests.
#pragma once

#include <string>

namespace gridtint::testing {

// The three-by-two grid (x = 0, 1, 2; y = 0, 1; z = 5 .. 10) with a header
// line, row by row (x fastest) or column by column (y fastest); `eol` ends
// every line, the last one included unless lastEol is false.
inline std::string smallGrid(bool xFastest = true, const std::string& eol = "\n", bool lastEol = true) {
    const char* rows[] = {"0 0 5", "1 0 6", "2 0 7", "0 1 8", "1 1 9", "2 1 10"};
    const char* cols[] = {"0 0 5", "0 1 8", "1 0 6", "1 1 9", "2 0 7", "2 1 10"};
    std::string out = "x y z" + eol;
    for (int i = 0; i < 6; ++i) {
        out += xFastest ? rows[i] : cols[i];
        if (i < 5 || lastEol) out += eol;
    }
    return out;
}

}  // namespace gridtint::testing

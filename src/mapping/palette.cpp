// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/palette.h"

#include <cstdio>

#include "platform/cfile.h"
#include "platform/scan_int.h"

namespace gridtint {

namespace {

constexpr int kTerminator = 999;

struct Record {
    double value = 0;
    Color color = 0;
};

// Reads one record as "%lf %d %d %d" or "%lf %d" would (the integers
// saturated beyond the int range); returns what fscanf returns: the
// conversions made, or EOF.
int readRecord(std::FILE* f, bool fourNumbers, Record& rec) {
    int got = std::fscanf(f, "%lf", &rec.value);
    if (got != 1) return got;
    int v[3] = {0, 0, 0};
    const int ints = fourNumbers ? 3 : 1;
    for (int k = 0; k < ints && scanInt(f, v[k]) == 1; ++k) ++got;
    // each channel its low 8 bits; a two-number color word as read
    rec.color = fourNumbers ? rgbColor(v[0], v[1], v[2]) : static_cast<Color>(v[0]);
    return got;
}

StageResult refuse(AppState& s, Ui& ui, const char* message) {
    showMessage(ui, message);
    s.paletteCount = 0;
    return StageResult::Failed;
}

// The file is in the four-number form when its first four numbers all
// convert as value, red, green, blue, wherever its line ends fall.
bool probeFourNumbers(std::FILE* f) {
    Record rec;
    return readRecord(f, true, rec) == 4;
}

}  // namespace

StageResult loadPalette(AppState& s, Ui& ui) {
    bool fourNumbers;
    {
        CFile probe = openRead(s.paletteFileName);
        if (!probe) return refuse(s, ui, "Pallete File does not exist");
        fourNumbers = probeFourNumbers(probe.get());
    }
    s.paletteCount = 0;
    // Gone or locked between the two openings: to the user it is missing.
    CFile file = openRead(s.paletteFileName);
    if (!file) return refuse(s, ui, "Pallete File does not exist");
    std::FILE* f = file.get();
    int wanted = fourNumbers ? 4 : 2;

    Record rec;
    int got = readRecord(f, fourNumbers, rec);
    // A record counts only when the end of the file was not reached while
    // reading it, i.e. when white space follows its last number.
    while (!std::feof(f)) {
        if (got != wanted) return refuse(s, ui, "Pallete File format error");
        if (s.paletteCount >= kPaletteMaxEntries)
            return refuse(s, ui, "Palette file has more than 256 entries");
        s.paletteValues[s.paletteCount] = rec.value;
        s.paletteColors[s.paletteCount] = rec.color;
        ++s.paletteCount;
        got = readRecord(f, fourNumbers, rec);
        // Only a record read whole can be the terminator; a failed read
        // leaves the color of no record to test.
        if (!fourNumbers && got == 2 && rec.color == kTerminator) break;
    }
    return StageResult::Done;
}

}  // namespace gridtint

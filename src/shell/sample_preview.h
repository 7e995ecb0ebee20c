// SPDX-License-Identifier: GPL-3.0-or-later
// The first picture of a large data file while it is still being read: a
// coarse map of samples read at evenly spread places (data/file_samples.h),
// built and painted with the settings in force, shown in the view in place
// of the picture from before until the grid is loaded or the attempt ends.
//
// It reads the state and never writes it: the preview has a state record
// of its own, so the picture the load leads to is the same, to the bit, as
// without one. It does not decide when the exact picture is painted.
#pragma once

#include <memory>

#include "data/file_samples.h"
#include "platform/ui.h"

namespace gridtint {

struct AppState;

// Data files of at least this many bytes get a preview in the window (the
// Ui's previewFromBytes; tests lower it on their HeadlessUi).
inline constexpr long long kPreviewFromBytes = 256'000'000;

// The status bar's note while a preview is shown.
inline constexpr const char* kPreviewStatus = "Preview from samples of the file";

// The preview's own state: every setting of s that can be set by name,
// with its palette, a coarse grid of samples of s.dataFileName and the map
// and image built from it for the whole survey; the color range derived
// from the samples when autoColorRange is set. Null when the samples
// cannot be placed (see sampleDataFile) or a stage fails.
std::unique_ptr<AppState> buildSamplePreview(const AppState& s, const FileSampleLimits& limits = {});

// Shows a preview for the file s names, for as long as it lives, where the
// Ui asks for previews of a file that size and the ordered load will read
// it (useRepair clear). The status note kPreviewStatus goes with it.
class SamplePreview {
public:
    SamplePreview(const AppState& s, Ui& ui);
    ~SamplePreview();
    SamplePreview(const SamplePreview&) = delete;
    SamplePreview& operator=(const SamplePreview&) = delete;
    bool shown() const { return shown_; }

private:
    Ui& ui_;
    bool shown_ = false;
};

}  // namespace gridtint

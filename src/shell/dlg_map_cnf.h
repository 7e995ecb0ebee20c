// SPDX-License-Identifier: GPL-3.0-or-later
// The "Map configuration" dialog: the map's size and position in pixels,
// smoothing, inversion and automatic processing. Its OK clears the map and
// image readiness and makes sure both grids have the new size.
//
// It builds no map or image; the command that ran it does after OK.
#pragma once

#include "platform/dialog.h"
#include "platform/ui.h"

namespace gridtint {

struct AppState;

inline constexpr const char* kMemoryAllocationError = "Memory allocation error";

class DlgMapCnf : public Dialog {
public:
    static constexpr int kMapWidthBox = 1024;
    static constexpr int kMapHeightBox = 1025;
    static constexpr int kMapLeftBox = 1026;
    static constexpr int kMapTopBox = 1027;
    static constexpr int kSmoothingCheck = 1028;
    static constexpr int kInvertLevelsCheck = 1029;
    static constexpr int kAutoProcessCheck = 1049;
    static constexpr int kFreeAspectRadio = 1090;
    static constexpr int kEqualScaleRadio = 1091;
    static constexpr int kCosLatRadio = 1092;

    // Prepares the copy from s.
    DlgMapCnf(AppState& s, Ui& ui);

    void DoDataExchange(ExchangeTable& t) override;
    const DialogTemplate* dialogTemplate() const override;
    // Read; the map settings count as stored (the map and image are stale)
    // also when nothing changed; store the size and make both grids that
    // size. When a grid cannot be made, "Memory allocation error" keeps the
    // dialog open with the new size and the map and image stale; otherwise the position, inversion,
    // smoothing and autoProcess are stored and the dialog closes with OK.
    void OnOK() override;

    // The dialog copy.
    int invertLevels;
    int smoothing;
    int mapLeft;
    int mapWidth;
    int mapTop;
    int mapHeight;
    int autoProcess;
    int equalScale;

private:
    AppState& s_;
};

}  // namespace gridtint

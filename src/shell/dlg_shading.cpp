// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dlg_shading.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "mapping/shading.h"
#include "platform/exchange.h"
#include "platform/format.h"
#include "state/app_state.h"
#include "state/state_fields.h"

namespace gridtint {

// Lets the user edit a copy of the shading settings and stores it in the shared AppState only once
// every number is acceptable. The two read-only lines are worked out once, here: one names the
// relief file when reliefFits accepts it, the other offers the degrees scale while the stored
// scale is still 1 and looksLikeDegrees agrees. Neither is recomputed while the dialog is open.
// DoDataExchange ties the copy to the controls that dialogTemplate places, OnButton can fill the
// scale box, and OnOK checks the numbers and then stores everything.
DlgShading::DlgShading(AppState& s, Ui& ui)
    : Dialog(ui),
      shading(s.shading),
      shadeMethod(s.shadeMethod),
      shadeAzimuth(s.shadeAzimuth),
      shadeAltitude(s.shadeAltitude),
      shadeMulti(s.shadeMulti),
      shadeZFactor(s.shadeZFactor),
      shadeScale(s.shadeScale),
      shadeBlend(s.shadeBlend),
      shadeStrength(s.shadeStrength),
      reliefLine(reliefFits(s) ? "relief of " + std::filesystem::path(s.reliefFileName).filename().string()
                               : "relief of the shown data"),
      degreesNote(s.shadeScale == 1 && looksLikeDegrees(s)
                      ? "x and y look like degrees: \"Lon/lat degrees\" scales them to metres"
                      : ""),
      s_(s) {}

// Judges by the extents alone, without looking at single grid values. A grid 10 degrees wide and 5
// high needs a z range above 20 * 10 = 200: heights from 0 to 3000 pass, while z from 0 to 150
// does not.
bool looksLikeDegrees(const AppState& s) {
    if (!dataLoaded(s)) return false;
    const double width = s.xMax - s.xMin, height = s.yMax - s.yMin, rise = s.zMax - s.zMin;
    // Written as a negated "all within" test so that a NaN limit, which fails every comparison,
    // also ends in false.
    if (!(s.xMin >= -180 && s.xMax <= 360 && s.yMin >= -90 && s.yMax <= 90)) return false;
    const double wider = std::max(width, height);
    // A grid with no extent in x and y is turned down, since any positive rise would exceed 20 *
    // 0. The finiteness test stops a z range that overflows to infinity from passing as a very
    // tall relief.
    return wider > 0 && std::isfinite(rise) && rise > 20 * wider;
}

// The number boxes ask only for finite values here; their ranges are checked in OnOK, which can
// then word the message itself and pick the box to focus.
void DlgShading::DoDataExchange(ExchangeTable& t) {
    t.checkBox(kShadeCheck, "shading", shading, kNoFlags, "Shade the map");
    t.radioGroup("shadeMethod", shadeMethod, {{kHornRadio, "Horn"}, {kZevenbergenRadio, "Zevenbergen-Thorne"}});
    t.realBox(kAzimuthBox, "shadeAzimuth", shadeAzimuth, kFiniteOnly, "Azimuth =");
    t.realBox(kAltitudeBox, "shadeAltitude", shadeAltitude, kFiniteOnly, "Altitude =");
    t.checkBox(kMultiCheck, "shadeMulti", shadeMulti, kNoFlags, "Light from four directions");
    t.realBox(kZFactorBox, "shadeZFactor", shadeZFactor, kFiniteOnly, "Z factor =");
    t.realBox(kScaleBox, "shadeScale", shadeScale, kFiniteOnly, "Horizontal scale =");
    t.radioGroup("shadeBlend", shadeBlend,
                 {{kAloneRadio, "Shade alone"}, {kMultiplyRadio, "Multiply"}, {kOverlayRadio, "Overlay"},
                  {kSoftLightRadio, "Soft light"}});
    t.realBox(kStrengthBox, "shadeStrength", shadeStrength, kFiniteOnly, "Strength =");
    // Both lines only inform, so they refuse typing and are skipped by the Tab key.
    const unsigned line = kReadOnly | kNoTabStop;
    t.textBox(kReliefLine, "reliefLine", reliefLine, line, "");
    t.textBox(kDegreesNote, "degreesNote", degreesNote, line, "");
}

// Labels are 8 units high and boxes 12, so a label starts 2 units below its box to share its
// centre: azimuth has its box at 66 and its label at 68, both centred on 72. Keep that offset when
// moving a row.
const DialogTemplate* DlgShading::dialogTemplate() const {
    static const DialogTemplate t{
        "Shading",
        250,
        226,
        {
            {ItemKind::Control, kShadeCheck, "", 7, 7, 80, 10, Align::Left},
            {ItemKind::Control, kReliefLine, "", 90, 6, 153, 12, Align::Left},

            {ItemKind::GroupBox, 0, "Slopes", 7, 22, 236, 28, Align::Left},
            {ItemKind::Control, kHornRadio, "", 14, 34, 70, 10, Align::Left},
            {ItemKind::Control, kZevenbergenRadio, "", 94, 34, 120, 10, Align::Left},

            {ItemKind::GroupBox, 0, "Light", 7, 54, 236, 58, Align::Left},
            {ItemKind::Label, 0, "Azimuth =", 14, 68, 50, 8, Align::Right},
            {ItemKind::Control, kAzimuthBox, "", 67, 66, 40, 12, Align::Left},
            {ItemKind::Label, 0, "degrees from north (0 to 360)", 111, 68, 128, 8, Align::Left},
            {ItemKind::Label, 0, "Altitude =", 14, 84, 50, 8, Align::Right},
            {ItemKind::Control, kAltitudeBox, "", 67, 82, 40, 12, Align::Left},
            {ItemKind::Label, 0, "degrees (0 to 90)", 111, 84, 128, 8, Align::Left},
            {ItemKind::Control, kMultiCheck, "", 14, 98, 220, 10, Align::Left},

            {ItemKind::Label, 0, "Z factor =", 7, 122, 70, 8, Align::Right},
            {ItemKind::Control, kZFactorBox, "", 80, 120, 50, 12, Align::Left},
            {ItemKind::Label, 0, "Horizontal scale =", 7, 138, 70, 8, Align::Right},
            {ItemKind::Control, kScaleBox, "", 80, 136, 50, 12, Align::Left},
            {ItemKind::Button, kDegreesButton, "Lon/lat degrees", 136, 135, 70, 14, Align::Centre},
            {ItemKind::Control, kDegreesNote, "", 7, 151, 236, 12, Align::Left},

            {ItemKind::GroupBox, 0, "Blend", 7, 166, 236, 28, Align::Left},
            {ItemKind::Control, kAloneRadio, "", 14, 178, 56, 10, Align::Left},
            {ItemKind::Control, kMultiplyRadio, "", 72, 178, 50, 10, Align::Left},
            {ItemKind::Control, kOverlayRadio, "", 124, 178, 50, 10, Align::Left},
            {ItemKind::Control, kSoftLightRadio, "", 176, 178, 60, 10, Align::Left},
            {ItemKind::Label, 0, "Strength =", 7, 202, 40, 8, Align::Right},
            {ItemKind::Control, kStrengthBox, "", 50, 200, 30, 12, Align::Left},
            {ItemKind::Label, 0, "(0 to 1)", 84, 202, 40, 8, Align::Left},

            {ItemKind::DefaultButton, kIdOk, "OK", 130, 204, 50, 14, Align::Centre},
            {ItemKind::Button, kIdCancel, "Cancel", 190, 204, 50, 14, Align::Centre},
        },
    };
    return &t;
}

// Writes to the control only, not to shadeScale. Edits waiting in the other boxes are left alone,
// and the new scale reaches the copy when OnOK reads the controls.
void DlgShading::OnButton(int id) {
    if (id == kDegreesButton) controls().setText(kScaleBox, showReal(kMetresPerDegree));
}

// Works in two passes, checking all five numbers before storing any setting, so a refusal leaves
// s_ exactly as it was.
void DlgShading::OnOK() {
    if (!updateData(Exchange::Read)) return;
    struct Number {
        const char* field;
        double value;
        int box;
        const char* what;
    };
    // Each row joins a setting's name, the value just read, the box to return to and the words
    // that open the message. The name must be one findStateField knows, because its result is
    // dereferenced directly below.
    const Number numbers[] = {
        {"shadeAzimuth", shadeAzimuth, kAzimuthBox, "The azimuth"},
        {"shadeAltitude", shadeAltitude, kAltitudeBox, "The altitude"},
        {"shadeZFactor", shadeZFactor, kZFactorBox, "The z factor"},
        {"shadeScale", shadeScale, kScaleBox, "The horizontal scale"},
        {"shadeStrength", shadeStrength, kStrengthBox, "The strength"},
    };
    // Stops at the first refused number in table order. With an azimuth of 400 and an altitude of
    // 95, only the azimuth is reported; the altitude comes up at the next OK.
    for (const Number& n : numbers) {
        const StateField& f = *findStateField(n.field);
        if (fieldAccepts(f, n.value)) continue;
        showMessage(*ui(), formatText("%s must be %s.", n.what, fieldWants(f).c_str()));
        moveFocus(n.box);
        return;
    }
    // Reached only when every number passed. The settings are stored without marking the map or
    // image stale, so the caller has to act on the OK result.
    s_.shading = shading;
    s_.shadeMethod = shadeMethod;
    s_.shadeAzimuth = shadeAzimuth;
    s_.shadeAltitude = shadeAltitude;
    s_.shadeMulti = shadeMulti;
    s_.shadeZFactor = shadeZFactor;
    s_.shadeScale = shadeScale;
    s_.shadeBlend = shadeBlend;
    s_.shadeStrength = shadeStrength;
    endDialog(DialogResult::Ok);
}

}  // namespace gridtint

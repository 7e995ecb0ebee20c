// SPDX-License-Identifier: GPL-3.0-or-later
// The "Shading" dialog: whether the map is shaded, the method of the
// slopes, the light (azimuth and altitude, or four directions), the z
// factor and horizontal scale, and how the shade meets the colors (the
// blend and its strength).
//
// It shades nothing itself; the command that ran it builds the map and the
// image again. Each number is held to the range its setting has for --set
// and the configuration file.
#pragma once

#include <string>

#include "platform/dialog.h"
#include "platform/ui.h"

namespace gridtint {

struct AppState;

// The scale for x and y in degrees of longitude and latitude over z in
// metres: the metres of one degree of a great circle.
inline constexpr double kMetresPerDegree = 111120;

// Whether the loaded grid looks like heights in metres over degrees of
// longitude and latitude, so that the dialog offers kMetresPerDegree: x
// within -180 to 360 and y within -90 to 90, and the z range over twenty
// times the wider of the two (a degree is 111 km, so that even the whole
// globe's 20 km of relief over 360 degrees passes; a grid in plain small
// units with z of its own size is not offered it).
bool looksLikeDegrees(const AppState& s);

class DlgShading : public Dialog {
public:
    static constexpr int kShadeCheck = 1100;
    static constexpr int kHornRadio = 1101;
    static constexpr int kZevenbergenRadio = 1102;
    static constexpr int kAzimuthBox = 1103;
    static constexpr int kAltitudeBox = 1104;
    static constexpr int kMultiCheck = 1105;
    static constexpr int kZFactorBox = 1106;
    static constexpr int kScaleBox = 1107;
    static constexpr int kDegreesButton = 1108;
    static constexpr int kAloneRadio = 1109;
    static constexpr int kMultiplyRadio = 1110;
    static constexpr int kOverlayRadio = 1111;
    static constexpr int kSoftLightRadio = 1112;
    static constexpr int kStrengthBox = 1113;
    // Read-only lines: what the shade is taken from, and the offer of the
    // degrees scale when x and y look like longitude and latitude.
    static constexpr int kReliefLine = 1114;
    static constexpr int kDegreesNote = 1115;

    // Prepares the copy from s.
    DlgShading(AppState& s, Ui& ui);

    void DoDataExchange(ExchangeTable& t) override;
    const DialogTemplate* dialogTemplate() const override;
    // Read; a number outside its setting's range is refused with a message
    // naming the range, the focus in its box; else store every setting and
    // close with OK.
    void OnOK() override;
    // The degrees button puts kMetresPerDegree into the scale box.
    void OnButton(int id) override;

    // The dialog copy.
    int shading;
    int shadeMethod;
    double shadeAzimuth;
    double shadeAltitude;
    int shadeMulti;
    double shadeZFactor;
    double shadeScale;
    int shadeBlend;
    double shadeStrength;
    std::string reliefLine;
    std::string degreesNote;

private:
    AppState& s_;
};

}  // namespace gridtint

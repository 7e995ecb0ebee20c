// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dlg_map_cnf.h"

#include "state/app_state.h"

namespace gridtint {

// Edits a private copy of the map settings and writes it back to the shared AppState only when OK
// is pressed. The constructor fills the copy, DoDataExchange ties each copied field to a control
// id, and dialogTemplate places controls with those same ids. OnOK reads the controls, stores the
// size, has both grids made for it, and stores the remaining settings last. The dialog keeps a
// reference to the AppState, which must therefore outlive it.
DlgMapCnf::DlgMapCnf(AppState& s, Ui& ui)
    : Dialog(ui),
      invertLevels(s.invertLevels),
      smoothing(s.smoothing),
      mapLeft(s.mapLeft),
      mapWidth(s.mapWidth),
      mapTop(s.mapTop),
      mapHeight(s.mapHeight),
      autoProcess(s.autoProcess),
      equalScale(s.equalScale),
      s_(s) {}

void DlgMapCnf::DoDataExchange(ExchangeTable& t) {
    t.checkBox(kInvertLevelsCheck, "invertLevels", invertLevels, kNoFlags, "invert levels");
    t.checkBox(kSmoothingCheck, "smoothing", smoothing, kNoFlags, "smoothing with weigthed average");
    t.integerBox(kMapLeftBox, "mapLeft", mapLeft, kDigitsOnly, "X start =");
    // Each range belongs to the box declared just before it, so the two calls must stay together
    // when a box is added or moved.
    t.integerRange(0, 2048);
    t.integerBox(kMapWidthBox, "mapWidth", mapWidth, kDigitsOnly, "Horizontal X-size =");
    t.integerRange(0, 4096);
    t.integerBox(kMapTopBox, "mapTop", mapTop, kDigitsOnly, "Y start =");
    t.integerRange(0, 2048);
    t.integerBox(kMapHeightBox, "mapHeight", mapHeight, kDigitsOnly, "Vertical Y-size=");
    t.integerRange(32, 4096);
    t.checkBox(kAutoProcessCheck, "autoProcess", autoProcess, kNoFlags, "Auto process");
    // The position in this list is the number held in equalScale, starting from 0, so reordering
    // the entries would change what a stored value selects.
    t.radioGroup("equalScale", equalScale,
                 {{kFreeAspectRadio, "Fill the size"},
                  {kEqualScaleRadio, "Equal scale on both axes"},
                  {kCosLatRadio, "Equal, x times cos(mean latitude)"}});
}

const DialogTemplate* DlgMapCnf::dialogTemplate() const {
    // One label serves the four boxes: its lines sit 16 units apart, and
    // each box is centred on its line.
    static const DialogTemplate t{
        "Map configuration",
        211,
        196,
        {
            {ItemKind::GroupBox, 0, "Size and Location (pixels)", 7, 7, 138, 84, Align::Left},
            {ItemKind::Label, 0, "Horizontal X-size =\n\nVertical Y-size=\n\nX start =\n\nY start =", 13, 24,
             80, 56, Align::Right},
            {ItemKind::Control, kMapWidthBox, "", 97, 22, 40, 12, Align::Left},
            {ItemKind::Control, kMapHeightBox, "", 97, 38, 40, 12, Align::Left},
            {ItemKind::Control, kMapLeftBox, "", 97, 54, 40, 12, Align::Left},
            {ItemKind::Control, kMapTopBox, "", 97, 70, 40, 12, Align::Left},
            {ItemKind::Control, kSmoothingCheck, "", 7, 100, 138, 10, Align::Left},
            {ItemKind::Control, kInvertLevelsCheck, "", 7, 116, 138, 10, Align::Left},
            {ItemKind::DefaultButton, kIdOk, "OK", 154, 7, 50, 14, Align::Centre},
            {ItemKind::Button, kIdCancel, "Cancel", 154, 25, 50, 14, Align::Centre},
            {ItemKind::Control, kAutoProcessCheck, "", 154, 50, 56, 10, Align::Left},
            {ItemKind::GroupBox, 0, "Aspect (within the size above)", 7, 134, 197, 54, Align::Left},
            {ItemKind::Control, kFreeAspectRadio, "", 14, 146, 180, 10, Align::Left},
            {ItemKind::Control, kEqualScaleRadio, "", 14, 159, 180, 10, Align::Left},
            {ItemKind::Control, kCosLatRadio, "", 14, 172, 180, 10, Align::Left},
        },
    };
    return &t;
}

void DlgMapCnf::OnOK() {
    if (!updateData(Exchange::Read)) return;
    // A new map or image is needed whether or not a value changed.
    noteSettingsStored(s_, SettingsGroup::Map);
    // The size goes in before the grids are made because both calls take nothing but s_ and have
    // no other way to learn it.
    s_.mapWidth = mapWidth;
    s_.mapHeight = mapHeight;
    // The image grid is not attempted once the map grid has failed. Returning here leaves
    // position, inversion, smoothing and aspect in s_ at their old values.
    if (!ensureMapGrid(s_) || !ensureImageGrid(s_)) {
        showMessage(*ui(), kMemoryAllocationError);
        return;
    }
    s_.mapLeft = mapLeft;
    s_.mapTop = mapTop;
    s_.invertLevels = invertLevels;
    s_.smoothing = smoothing;
    s_.autoProcess = autoProcess;
    s_.equalScale = equalScale;
    // The size typed is the box the fitted map stays in.
    s_.equalScaleBox = {};
    endDialog(DialogResult::Ok);
}

}  // namespace gridtint

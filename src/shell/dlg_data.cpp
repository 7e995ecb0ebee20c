// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dlg_data.h"

#include <algorithm>
#include <cmath>

#include "data/grid_loader.h"
#include "data/grid_proposal.h"
#include "data/reader.h"
#include "mapping/color_range.h"
#include "mapping/pick.h"
#include "platform/exchange.h"
#include "platform/format.h"
#include "state/state_fields.h"

namespace gridtint {

namespace {

double asShown(double v) {
    double out = v;
    return scanReal(showReal(v), out) ? out : v;
}

}  // namespace

DlgData::DlgData(AppState& s, Ui& ui)
    : Dialog(ui),
      colorZmax(s.colorZmax),
      colorZmin(s.colorZmin),
      autoColorRange(s.autoColorRange),
      takeLog(s.takeLog),
      useRepair(s.useRepair),
      repairLoops(s.repairLoops),
      repairMode(s.repairMode),
      gridMethod(s.gridMethod),
      gapDistance(s.gapDistance),
      s_(s) {
    copySurvey();
    proposeScatteredSize();
    boxNx_ = gridNx;
    boxNy_ = gridNy;
}

bool DlgData::byMethod(int method) {
    return method == static_cast<int>(GridMethod::Linear) || method == static_cast<int>(GridMethod::Natural);
}

int DlgData::chosenMethod() const {
    if (controls().checkState(kLinearRadio) == 1) return static_cast<int>(GridMethod::Linear);
    if (controls().checkState(kNaturalRadio) == 1) return static_cast<int>(GridMethod::Natural);
    if (controls().checkState(kBinnedRadio) == 1) return static_cast<int>(GridMethod::Binned);
    return gridMethod;
}

void DlgData::sizeFor(int method, int& nx, int& ny) const {
    nx = shownNx_;
    ny = shownNy_;
    if (!byMethod(method)) return;
    // A regular grid's nodes fill its bounds in its steps; the survey of
    // scattered points finds a row length by chance (often 1), which does not.
    auto fills = [](double lo, double hi, double step, int nodes) {
        const double span = std::fabs(step) * (nodes - 1);
        return nodes >= 2 && std::fabs(span - (hi - lo)) <= 1e-6 * std::max(std::fabs(hi - lo), 1e-300);
    };
    if (static_cast<long long>(shownNx_) * shownNy_ == dataCount && fills(xMin, xMax, dx, shownNx_) &&
        fills(yMin, yMax, dy, shownNy_))
        return;
    const GridSize g = proposeGridSize(dataCount, xMin, xMax, yMin, yMax, s_.mapWidth, s_.mapHeight);
    nx = g.nx;
    ny = g.ny;
}

void DlgData::proposeScatteredSize() {
    if (byMethod(gridMethod)) sizeFor(gridMethod, gridNx, gridNy);
}

void DlgData::OnRadioClicked(int id) {
    if (id != kBinnedRadio && id != kLinearRadio && id != kNaturalRadio) return;
    const std::string nxText = controls().text(kGridNxBox), nyText = controls().text(kGridNyBox);
    if (nxText != formatText("%d", boxNx_) || nyText != formatText("%d", boxNy_)) return;
    sizeFor(chosenMethod(), boxNx_, boxNy_);
    controls().setText(kGridNxBox, formatText("%d", boxNx_));
    controls().setText(kGridNyBox, formatText("%d", boxNy_));
}

void DlgData::copySurvey() {
    dx = s_.dx;
    dy = s_.dy;
    dataFileName = s_.dataFileName;
    dataCount = s_.dataCount;
    gridNx = s_.gridNx;
    gridNy = s_.gridNy;
    xMax = s_.xMax;
    xMin = s_.xMin;
    yMax = s_.yMax;
    yMin = s_.yMin;
    zMax = s_.zMax;
    zMin = s_.zMin;
    xFirst = s_.xFirst;
    shownNx_ = gridNx;
    shownNy_ = gridNy;
    shownCount_ = dataCount;
    shownXMin_ = asShown(xMin);
    shownXMax_ = asShown(xMax);
    shownYMin_ = asShown(yMin);
    shownYMax_ = asShown(yMax);
    shownZMin_ = asShown(zMin);
    shownZMax_ = asShown(zMax);
    shownDx_ = asShown(dx);
    shownDy_ = asShown(dy);
    shownXFirst_ = xFirst;
}

unsigned DlgData::typedOverSurvey() const {
    // Bit for bit: a value typed as the survey's own shown digits is no
    // change, and a NaN typed over a NaN is none either.
    auto typed = [](double now, double shown) { return !(now == shown || (now != now && shown != shown)); };
    unsigned bits = 0;
    if (dataCount != shownCount_) bits |= kTypedDataCount;
    if (typed(xMin, shownXMin_)) bits |= kTypedXMin;
    if (typed(xMax, shownXMax_)) bits |= kTypedXMax;
    if (typed(yMin, shownYMin_)) bits |= kTypedYMin;
    if (typed(yMax, shownYMax_)) bits |= kTypedYMax;
    if (typed(zMin, shownZMin_)) bits |= kTypedZMin;
    if (typed(zMax, shownZMax_)) bits |= kTypedZMax;
    if (typed(dx, shownDx_)) bits |= kTypedDx;
    if (typed(dy, shownDy_)) bits |= kTypedDy;
    // The size boxes show the survey's size or, for scattered points, the
    // one proposed for them (boxNx_, boxNy_ follow the method chosen):
    // untouched is no typing, and a size typed over it is, even one that
    // happens to be the survey's own.
    if (gridNx != boxNx_) bits |= kTypedGridNx;
    if (gridNy != boxNy_) bits |= kTypedGridNy;
    if (xFirst != shownXFirst_) bits |= kTypedXFirst;
    return bits;
}

void DlgData::DoDataExchange(ExchangeTable& t) {
    t.realBox(kDxBox, "dx", dx, kNoFlags, "Step dx = ");
    t.realBox(kDyBox, "dy", dy, kNoFlags, "Step dy =");
    t.textBox(kFileNameBox, "dataFileName", dataFileName, kReadOnly | kCentred);
    t.integerBox(kDataCountBox, "dataCount", dataCount, kDigitsOnly, "N data : ");
    t.integerBox(kGridNxBox, "gridNx", gridNx, kDigitsOnly, "Grid size (XxY or columns x raws): ");
    t.integerBox(kGridNyBox, "gridNy", gridNy, kDigitsOnly, "x");
    t.realBox(kXMaxBox, "xMax", xMax, kNoFlags, "Xmax = ");
    t.realBox(kXMinBox, "xMin", xMin, kNoFlags, "Xmin = ");
    t.realBox(kYMaxBox, "yMax", yMax, kNoFlags, "Ymax =");
    t.realBox(kYMinBox, "yMin", yMin, kNoFlags, "Ymin =");
    t.realBox(kZMaxBox, "zMax", zMax, kNoFlags, "Zmax =");
    t.realBox(kZMinBox, "zMin", zMin, kNoFlags, "Zmin =");
    t.checkBox(kXFirstCheck, "xFirst", xFirst, kNoFlags, "Starting steps along x ");
    t.realBox(kColorZmaxBox, "colorZmax", colorZmax, kNoFlags, "zmax = ");
    t.realBox(kColorZminBox, "colorZmin", colorZmin, kNoFlags, "zmin = ");
    t.checkBox(kAutoColorRangeCheck, "autoColorRange", autoColorRange, kNoFlags,
               "Auto adjust color range");
    t.checkBox(kTakeLogCheck, "takeLog", takeLog, kNoFlags, "Take Log(z)");
    t.checkBox(kUseRepairCheck, "useRepair", useRepair, kNoTabStop, "use grid-repair process ");
    t.integerBox(kRepairLoopsBox, "repairLoops", repairLoops, kNoTabStop, "repair loops");
    t.integerRange(0, 100);
    t.radioGroup("repairMode", repairMode,
                 {{kFirstFoundRadio, "first found"}, {kAverageRadio, "average"}, {kRandomRadio, "random"}});
    t.radioGroup("gridMethod", gridMethod,
                 {{kBinnedRadio, "nearest cell"}, {kLinearRadio, "linear"}, {kNaturalRadio, "natural neighbour"}});
    t.realBox(kGapBox, "gapDistance", gapDistance, kNoFlags, "gap distance (0: none)");
}

const DialogTemplate* DlgData::dialogTemplate() const {
    // Each range label serves three boxes, one on every other line. The file
    // name is only shown and comes last in the tab order.
    static const DialogTemplate t{
        "Data",
        297,
        300,
        {
            {ItemKind::Label, 0, "N data : ", 7, 28, 34, 8, Align::Right},
            {ItemKind::Control, kDataCountBox, "", 44, 26, 50, 12, Align::Left},
            {ItemKind::Label, 0, "Grid size (XxY or columns x raws): ", 7, 46, 115, 8, Align::Right},
            {ItemKind::Control, kGridNxBox, "", 124, 44, 28, 12, Align::Left},
            {ItemKind::Label, 0, "x", 155, 46, 6, 8, Align::Centre},
            {ItemKind::Control, kGridNyBox, "", 164, 44, 30, 12, Align::Left},
            {ItemKind::Control, kXFirstCheck, "", 200, 27, 90, 10, Align::Left},
            {ItemKind::Control, kTakeLogCheck, "", 200, 45, 90, 10, Align::Left},
            {ItemKind::Button, kRefreshInfoButton, "Refresh data info", 214, 62, 76, 14, Align::Centre},
            {ItemKind::Label, 0, "Step dx = ", 7, 66, 36, 8, Align::Right},
            {ItemKind::Control, kDxBox, "", 46, 64, 60, 12, Align::Left},
            {ItemKind::Label, 0, "Step dy =", 112, 66, 34, 8, Align::Right},
            {ItemKind::Control, kDyBox, "", 149, 64, 45, 12, Align::Left},

            {ItemKind::Label, 0, "Xmin = \n\nYmin =\n\nZmin =", 7, 90, 30, 40, Align::Right},
            {ItemKind::Control, kXMinBox, "", 40, 88, 90, 12, Align::Left},
            {ItemKind::Control, kYMinBox, "", 40, 104, 90, 12, Align::Left},
            {ItemKind::Control, kZMinBox, "", 40, 120, 90, 12, Align::Left},
            {ItemKind::Label, 0, "Xmax = \n\nYmax =\n\nZmax =", 140, 90, 30, 40, Align::Right},
            {ItemKind::Control, kXMaxBox, "", 173, 88, 90, 12, Align::Left},
            {ItemKind::Control, kYMaxBox, "", 173, 104, 90, 12, Align::Left},
            {ItemKind::Control, kZMaxBox, "", 173, 120, 90, 12, Align::Left},

            {ItemKind::GroupBox, 0, "for color range", 7, 140, 283, 48, Align::Left},
            {ItemKind::Label, 0, "zmin = ", 14, 155, 28, 8, Align::Right},
            {ItemKind::Control, kColorZminBox, "", 45, 153, 70, 12, Align::Left},
            {ItemKind::Label, 0, "zmax = ", 124, 155, 28, 8, Align::Right},
            {ItemKind::Control, kColorZmaxBox, "", 155, 153, 70, 12, Align::Left},
            {ItemKind::Control, kAutoColorRangeCheck, "", 14, 171, 110, 10, Align::Left},

            {ItemKind::Control, kUseRepairCheck, "", 7, 198, 100, 10, Align::Left},
            {ItemKind::Label, 0, "repair loops", 7, 216, 45, 8, Align::Left},
            {ItemKind::Control, kRepairLoopsBox, "", 55, 214, 40, 12, Align::Left},
            {ItemKind::GroupBox, 0, "neigbourhood", 110, 194, 110, 58, Align::Left},
            {ItemKind::Control, kFirstFoundRadio, "", 117, 207, 90, 10, Align::Left},
            {ItemKind::Control, kAverageRadio, "", 117, 221, 90, 10, Align::Left},
            {ItemKind::Control, kRandomRadio, "", 117, 235, 90, 10, Align::Left},

            {ItemKind::GroupBox, 0, "scattered points gridded by", 7, 256, 283, 38, Align::Left},
            {ItemKind::Control, kBinnedRadio, "", 14, 268, 60, 10, Align::Left},
            {ItemKind::Control, kLinearRadio, "", 80, 268, 45, 10, Align::Left},
            {ItemKind::Control, kNaturalRadio, "", 130, 268, 80, 10, Align::Left},
            {ItemKind::Label, 0, "gap distance (0: none)", 14, 281, 80, 8, Align::Left},
            {ItemKind::Control, kGapBox, "", 96, 279, 70, 12, Align::Left},

            {ItemKind::DefaultButton, kIdOk, "OK", 233, 234, 50, 14, Align::Centre},
            {ItemKind::Button, kIdCancel, "Cancel", 233, 214, 50, 14, Align::Centre},
            {ItemKind::Control, kFileNameBox, "", 7, 7, 283, 12, Align::Centre},
        },
    };
    return &t;
}

void DlgData::OnOK() {
    if (beforeOk) beforeOk(*this);
    // The grid test looks at the survey as last shown and at the stored
    // repair flag, not at anything typed since.
    bool forceRepair = false;
    const long long cells = static_cast<long long>(shownNx_) * shownNy_;
    // A short last row (or column) is a grid with holes where fillLastRow says so.
    const long long lastRow = s_.xFirst ? shownNx_ : shownNy_;
    const bool shortLast = s_.fillLastRow != 0 && shownCount_ < cells && shownCount_ > cells - lastRow;
    // Points gridded by a method (the one chosen now) need no repair, so the
    // question is not asked.
    if (cells != shownCount_ && !shortLast && s_.useRepair == 0 && !byMethod(chosenMethod())) {
        if (ui()->messageBox(kGridSizeQuestion, Buttons::YesNo) != Answer::Yes) return;
        forceRepair = true;
    }
    if (!updateData(Exchange::Read)) return;
    if (!fieldAccepts(*findStateField("gapDistance"), gapDistance)) {
        showMessage(*ui(), "The gap distance must be 0 (none) or a positive number");
        return;
    }
    if (forceRepair) useRepair = 1;
    const unsigned typed = typedOverSurvey();
    // A method chosen just now over the survey's own size of scattered
    // points gets the size it would have been offered.
    // (Not when a box was typed over: a size typed that happens to be the
    // survey's own is the user's, and a reload types the user's again.)
    if (byMethod(gridMethod) && gridNx == shownNx_ && gridNy == shownNy_ && gridNx == boxNx_ && gridNy == boxNy_)
        proposeScatteredSize();

    s_.dx = dx;
    s_.dy = dy;
    s_.dataCount = dataCount;
    s_.gridNx = gridNx;
    s_.gridNy = gridNy;
    s_.takeLog = takeLog;
    s_.xMax = xMax;
    s_.xMin = xMin;
    s_.yMax = yMax;
    s_.yMin = yMin;
    s_.zMax = zMax;
    s_.zMin = zMin;
    s_.xFirst = xFirst;
    s_.typedSurvey = typed;
    s_.autoColorRange = autoColorRange;
    s_.useRepair = useRepair;
    s_.repairLoops = repairLoops;
    s_.repairMode = repairMode;
    s_.gridMethod = gridMethod;
    s_.gapDistance = gapDistance;

    if (autoColorRange != 0) {
        // From the z range just stored; the grid is not yet the new data's,
        // so a range that needs it is found again once it is loaded.
        deriveColorRange(s_, false);
    } else {
        s_.colorZmax = colorZmax;
        s_.colorZmin = colorZmin;
    }

    s_.repairFn = repairMode == 1   ? RepairFn::FillAverage
                  : repairMode == 2 ? RepairFn::FillRandom
                                    : RepairFn::FillFirstFound;
    noteSettingsStored(s_, SettingsGroup::Grid);
    endDialog(DialogResult::Ok);
}

void DlgData::OnButton(int id) {
    if (id != kRefreshInfoButton) return;
    if (!updateData(Exchange::Read)) return;
    s_.takeLog = takeLog;
    if (surveyDataFile(s_, *ui()) == StageResult::Failed) return;
    copySurvey();
    proposeScatteredSize();
    boxNx_ = gridNx;
    boxNy_ = gridNy;
    updateData(Exchange::Show);
}

void DlgData::OnSetFocus(int id) {
    if (id != kColorZminBox && id != kColorZmaxBox) return;
    // The test is on the copy, not on the check box. Once the flag is off, moving between the two
    // boxes returns here without another Show, until a Read takes in a checked box again.
    if (autoColorRange == 0) return;
    autoColorRange = 0;
    updateData(Exchange::Show);
}

StageResult loadAcceptedGrid(AppState& s, Ui& ui) {
    if (loadGrid(s, ui) != StageResult::Done) return StageResult::Failed;
    followPick(s);
    if (s.autoColorRange) deriveColorRange(s, true);
    return StageResult::Done;
}

}  // namespace gridtint

// SPDX-License-Identifier: GPL-3.0-or-later
// The "Data" dialog: shows the survey of the data file for the user to
// accept or correct, and takes the color range and the grid repair
// settings. Its OK asks about a grid size that does not match the record
// count, stores the grid description, derives the automatic color range and
// selects the repair strategy.
//
// It does not load the grid; its caller does after it closes with OK.
#pragma once

#include <functional>
#include <string>

#include "platform/dialog.h"
#include "platform/ui.h"
#include "state/stage_result.h"

namespace gridtint {

struct AppState;

inline constexpr const char* kGridSizeQuestion =
    "Grid Size is not compatible with number of data\n\n- Continue using repair process?";

class DlgData : public Dialog {
public:
    static constexpr int kDxBox = 1021;
    static constexpr int kDyBox = 1022;
    static constexpr int kFileNameBox = 1011;
    static constexpr int kDataCountBox = 1012;
    static constexpr int kGridNxBox = 1014;
    static constexpr int kGridNyBox = 1013;
    static constexpr int kXMaxBox = 1018;
    static constexpr int kXMinBox = 1015;
    static constexpr int kYMaxBox = 1019;
    static constexpr int kYMinBox = 1016;
    static constexpr int kZMaxBox = 1020;
    static constexpr int kZMinBox = 1017;
    static constexpr int kXFirstCheck = 1023;
    static constexpr int kColorZmaxBox = 1025;
    static constexpr int kColorZminBox = 1024;
    static constexpr int kAutoColorRangeCheck = 1050;
    static constexpr int kTakeLogCheck = 1068;
    static constexpr int kUseRepairCheck = 1070;
    static constexpr int kRepairLoopsBox = 1071;
    static constexpr int kFirstFoundRadio = 1030;
    static constexpr int kAverageRadio = 1031;
    static constexpr int kRandomRadio = 1032;
    static constexpr int kRefreshInfoButton = 1069;
    static constexpr int kBinnedRadio = 1090;
    static constexpr int kLinearRadio = 1091;
    static constexpr int kNaturalRadio = 1092;
    static constexpr int kGapBox = 1093;

    // Prepares the copy from s.
    DlgData(AppState& s, Ui& ui);

    void DoDataExchange(ExchangeTable& t) override;
    const DialogTemplate* dialogTemplate() const override;
    void OnOK() override;
    // "Refresh data info": read, store takeLog, survey again and show the
    // new survey; the color range and repair settings keep their copy values.
    void OnButton(int id) override;
    // Focus into "zmin = " or "zmax = " while the copy's automatic range is
    // on turns it off and shows the copy.
    void OnSetFocus(int id) override;
    // A gridding method chosen: grid size boxes that still show what the
    // dialog put there show the size for that method (the proposal for
    // scattered points, the survey's for the nearest cell); a size typed
    // stays.
    void OnRadioClicked(int id) override;

    // Runs first in every OK, before the grid test and the read: where the
    // batch renderer types its values into the boxes.
    std::function<void(DlgData&)> beforeOk;

    // The dialog copy.
    double dx;
    double dy;
    std::string dataFileName;
    int dataCount;
    int gridNx;
    int gridNy;
    double xMax;
    double xMin;
    double yMax;
    double yMin;
    double zMax;
    double zMin;
    int xFirst;
    double colorZmax;
    double colorZmin;
    int autoColorRange;
    int takeLog;
    int useRepair;
    int repairLoops;
    int repairMode;
    int gridMethod;
    double gapDistance;

private:
    void copySurvey();
    // For scattered points gridded by a method, a grid size from the point
    // count and the extent when the survey's does not hold the records.
    void proposeScatteredSize();
    // The size the boxes start with for a method: proposeScatteredSize's
    // for the two methods, else the survey's.
    void sizeFor(int method, int& nx, int& ny) const;
    static bool byMethod(int method);
    // The gridding method the radio buttons show now.
    int chosenMethod() const;
    // The TypedSurvey bits of the copy's survey values that differ from
    // what the boxes showed of the survey.
    unsigned typedOverSurvey() const;

    AppState& s_;
    // The grid size and count last shown from the survey: the grid test
    // compares these, not values a failed read has already taken in.
    int shownNx_ = 0;
    int shownNy_ = 0;
    int shownCount_ = 0;
    // The survey's values as their boxes show them, read back: what an
    // untouched box gives.
    double shownXMin_ = 0, shownXMax_ = 0, shownYMin_ = 0, shownYMax_ = 0;
    double shownZMin_ = 0, shownZMax_ = 0, shownDx_ = 0, shownDy_ = 0;
    int shownXFirst_ = 0;
    // The grid size the boxes showed: the survey's or the one proposed.
    int boxNx_ = 0, boxNy_ = 0;
};

// The load that accepting the dialog leads to, wherever it was accepted
// (Open, "Data Settings", undo): loadGrid, and when it succeeded the pick
// onto its data point in the new data and, with autoColorRange, the color
// range derived from them. The load's own failure message is its result.
[[nodiscard]] StageResult loadAcceptedGrid(AppState& s, Ui& ui);

}  // namespace gridtint

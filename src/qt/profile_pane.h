// SPDX-License-Identifier: GPL-3.0-or-later
// The "Profile" pane: z against the distance along the line drawn on the
// map, with axes, a few labels and gaps where values are missing, and a
// "Save profile..." button that writes the samples as CSV.
//
// It shows the profile it is given and keeps it for the save; the samples
// are taken by display/profile.h, the line is the view's.
#pragma once

#include <string>

#include <QWidget>

#include "display/profile.h"
#include "platform/ui.h"

class QLabel;
class QPainter;
class QPushButton;

namespace gridtint {
struct AppState;
}  // namespace gridtint

namespace gridtint::qt {

// The curve's color, which no axis or label uses.
inline constexpr QRgb kProfileCurveColor = 0xff1f4fd0;

// Draws the plot of p into `area` on white: the frame, ticks and labels of
// both axes, and the curve, broken where z is missing (a lone value is a
// dot). Without samples, or without any value, a one-line note instead.
void paintProfilePlot(QPainter& painter, const QRect& area, const Profile& p);

class ProfilePane : public QWidget {
public:
    // s is read by the save, to keep it off the data file shown.
    ProfilePane(const AppState& s, Ui& ui, QWidget* parent);

    // Shows p from the next paint on; the save writes it.
    void setProfile(Profile p);
    const Profile& profile() const { return profile_; }

    // Where the next save's chooser starts: the last file saved, else this.
    void proposePath(const std::string& path);
    // "Save profile...": chooser, question, write, message on failure.
    void save();

    QPushButton* saveButton() const { return save_; }
    QWidget* plot() const { return plot_; }

private:
    const AppState& s_;
    Ui& ui_;
    Profile profile_;
    std::string path_;
    bool saved_ = false;  // path_ is a file saved before
    QWidget* plot_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace gridtint::qt

// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/profile_pane.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/profile_file.h"

namespace gridtint::qt {

namespace {

// The round step (1, 2 or 5 times a power of ten) nearest to `ticks`
// intervals over `span`.
double niceStep(double span, int ticks) {
    // The span must be above zero, as log10 of 0 is minus infinity; both axes see to that before
    // they get here. Nearness is by ratio, not difference: a span of 1000 over 6 ticks gives raw
    // 166.7 and power 100, and 200 wins because 200/166.7 = 1.2 is a smaller factor than 166.7/100
    // = 1.67. The 10 is tried for a raw of, say, 80, which is nearer to 100 than to 50.
    const double raw = span / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double best = power;
    for (double m : {2.0, 5.0, 10.0})
        if (std::fabs(std::log(m * power / raw)) < std::fabs(std::log(best / raw))) best = m * power;
    return best;
}

// The multiples of step from lo to hi; a few dozen at most, whatever the
// rounding of the sums.
std::vector<double> ticksOf(double lo, double hi, double step) {
    std::vector<double> out;
    // A count of steps, not a value: lo = -3 with step 2 gives -1, so the ticks start at -2.
    // Multiplying afresh for each tick keeps rounding errors from adding up.
    const double first = std::ceil(lo / step);
    for (int k = 0; k < 50; ++k) {
        const double v = (first + k) * step;
        // The slack keeps a tick that belongs on the upper end: 3 * 0.1 comes out just above 0.3
        // and would otherwise be dropped.
        if (v > hi + step * 1e-9) break;
        out.push_back(v);
    }
    return out;
}

QString tickLabel(double v, double step) {
    // The zero multiple prints as 0, not -0.
    if (std::fabs(v) < step * 1e-9) v = 0;
    return QString::number(v, 'g', 6);
}

// The plot over [lo, hi] along one axis from pixel a (at lo) to pixel b.
struct Scale {
    double lo, hi;
    int a, b;
    // b may be less than a, which turns the axis round: with lo 0, hi 10, a 200 and b 100, the
    // value 2.5 lands on pixel 175. hi must differ from lo.
    int at(double v) const { return a + static_cast<int>(std::lround((v - lo) / (hi - lo) * (b - a))); }
};

// The values' range, widened where it is a single value.
bool valueRange(const Profile& p, double& lo, double& hi) {
    lo = INFINITY;
    hi = -INFINITY;
    for (const ProfileSample& q : p.samples) {
        if (std::isnan(q.z)) continue;
        lo = std::min(lo, q.z);
        hi = std::max(hi, q.z);
    }
    // Still infinite when there was no sample or each one was NaN; an infinite sample ends here
    // too.
    if (!std::isfinite(lo) || !std::isfinite(hi)) return false;
    // Equal values, or values that differ by rounding only, would leave Scale dividing by almost
    // nothing. A lone 100 becomes 95 to 105, a lone 0 becomes -0.5 to 0.5.
    if (!(hi - lo > std::fabs(hi) * 1e-12)) {
        const double pad = std::max(std::fabs(lo) * 0.05, 0.5);
        lo -= pad;
        hi += pad;
    }
    // Two finite ends can still lie so far apart that their difference overflows.
    return std::isfinite(hi - lo);
}

void drawTicks(QPainter& painter, const Scale& sx, const Scale& sy, const QRect& frame) {
    const QFontMetrics metrics = painter.fontMetrics();
    // About one label every 90 pixels across and 20 up.
    const double xStep = niceStep(sx.hi - sx.lo, std::max(2, frame.width() / 90));
    for (double v : ticksOf(sx.lo, sx.hi, xStep)) {
        const int x = sx.at(v);
        painter.drawLine(x, frame.bottom(), x, frame.bottom() + 4);
        const QString label = tickLabel(v, xStep);
        painter.drawText(x - metrics.horizontalAdvance(label) / 2, frame.bottom() + 6 + metrics.ascent(), label);
    }
    const double yStep = niceStep(sy.hi - sy.lo, std::max(2, frame.height() / 20));
    for (double v : ticksOf(sy.lo, sy.hi, yStep)) {
        const int y = sy.at(v);
        painter.drawLine(frame.left() - 4, y, frame.left(), y);
        const QString label = tickLabel(v, yStep);
        painter.drawText(frame.left() - 7 - metrics.horizontalAdvance(label), y + metrics.ascent() / 2 - 1, label);
    }
}

void drawCurve(QPainter& painter, const Scale& sx, const Scale& sy, const Profile& p) {
    painter.setPen(QPen(QColor::fromRgb(kProfileCurveColor), 2));
    QPolygon run;
    auto flush = [&] {
        // A polyline needs two points, so a run that shrank to one pixel is drawn as a small
        // square.
        if (run.size() == 1) painter.drawRect(run[0].x() - 1, run[0].y() - 1, 2, 2);
        if (run.size() > 1) painter.drawPolyline(run);
        run.clear();
    };
    for (const ProfileSample& q : p.samples) {
        if (std::isnan(q.z)) {
            flush();
            continue;
        }
        const QPoint point(sx.at(q.distance), sy.at(q.z));
        // Samples a pixel apart along the plot add nothing to the line.
        if (run.isEmpty() || run.back() != point) run.append(point);
    }
    // The last run has no NaN after it to end it.
    flush();
}

class ProfilePlot : public QWidget {
public:
    ProfilePlot(const Profile& p, QWidget* parent) : QWidget(parent), p_(p) {
        // Qt no longer clears the background, so the painting must cover the whole widget;
        // paintProfilePlot fills its area first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(320, 140);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintProfilePlot(painter, rect(), p_);
    }

private:
    // The pane's own profile, not a copy: what setProfile stores shows at the next paint.
    const Profile& p_;
};

}  // namespace

void paintProfilePlot(QPainter& painter, const QRect& area, const Profile& p) {
    painter.fillRect(area, Qt::white);
    painter.setPen(Qt::black);
    double lo = 0, hi = 0;
    const QFontMetrics metrics = painter.fontMetrics();
    const int noteY = area.top() + 10 + metrics.ascent();
    if (p.samples.empty()) {
        painter.drawText(area.left() + 10, noteY, QStringLiteral("Shift and drag on the map to draw a profile"));
        return;
    }
    if (!valueRange(p, lo, hi)) {
        painter.drawText(area.left() + 10, noteY, QStringLiteral("No values along the line"));
        return;
    }
    // Room for a wide tick label on the left, and below for two lines of text: the tick labels and
    // the axis name.
    const int left = metrics.horizontalAdvance(QStringLiteral("-0.000000")) + 12;
    const QRect frame = area.adjusted(left, metrics.height(), -16, -(metrics.height() * 2 + 8));
    if (frame.width() < 10 || frame.height() < 10) return;
    // A line of no length would make the x scale divide by zero.
    const double length = p.length > 0 ? p.length : 1;
    const Scale sx{0, length, frame.left(), frame.right()};
    // Pixels count downwards, so lo goes to the bottom edge.
    const Scale sy{lo, hi, frame.bottom(), frame.top()};
    painter.drawRect(frame);
    drawTicks(painter, sx, sy, frame);
    painter.drawText(frame.center().x() - metrics.horizontalAdvance(QStringLiteral("distance")) / 2,
                     area.bottom() - metrics.descent() - 2, QStringLiteral("distance"));
    painter.drawText(area.left() + 4, area.top() + metrics.ascent(), QStringLiteral("z"));
    // Set only now, as the ticks and labels lie outside the frame. The extra pixel leaves room for
    // the two-pixel pen on the frame's edge.
    painter.setClipRect(frame.adjusted(-1, -1, 1, 1));
    drawCurve(painter, sx, sy, p);
    painter.setClipping(false);
}

ProfilePane::ProfilePane(const AppState& s, Ui& ui, QWidget* parent) : QWidget(parent), s_(s), ui_(ui) {
    plot_ = new ProfilePlot(profile_, this);
    summary_ = new QLabel(this);
    save_ = new QPushButton(QStringLiteral("Save profile..."), this);
    save_->setEnabled(false);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    auto* row = new QHBoxLayout;
    row->addWidget(summary_, 1);
    row->addWidget(save_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(plot_, 1);
    column->addLayout(row);
}

void ProfilePane::setProfile(Profile p) {
    profile_ = std::move(p);
    save_->setEnabled(!profile_.samples.empty());
    const QString summary = profile_.samples.empty()
                                ? QString()
                                : QStringLiteral("Length %1, %2 samples")
                                      .arg(QString::number(profile_.length, 'g', 6))
                                      .arg(profile_.samples.size());
    if (summary_->text() != summary) summary_->setText(summary);
    plot_->update();
}

void ProfilePane::proposePath(const std::string& path) {
    // Once a save has succeeded, its path stays and later proposals are ignored.
    if (!saved_) path_ = path;
}

void ProfilePane::save() {
    if (profile_.samples.empty()) return;
    // Works on a copy, so that a save that fails or is called off leaves the proposed path as it
    // was.
    std::string path = path_;
    if (!saveProfile(s_, ui_, profile_, path)) return;
    saved_ = true;
    path_ = path;
}

}  // namespace gridtint::qt

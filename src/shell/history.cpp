// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/history.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "mapping/image_builder.h"
#include "mapping/map_builder.h"
#include "shell/dlg_data.h"
#include "shell/view_nav.h"
#include "state/app_state.h"
#include "state/state_fields.h"

namespace gridtint {

namespace {

// The user's settings: the declared ones --set may set, apart from where
// the view looks and which files are open.
bool isSetting(const StateField& f) { return f.settable && f.group && !f.followsTheData; }

void copyField(const AppState& from, AppState& to, const StateField& f) {
    if (f.intField) to.*f.intField = from.*f.intField;
    if (f.doubleField) to.*f.doubleField = from.*f.doubleField;
    if (f.textField) to.*f.textField = from.*f.textField;
    if (f.colorField) to.*f.colorField = from.*f.colorField;
}

void copySettings(const AppState& from, AppState& to) {
    for (const StateField& f : stateFields())
        if (isSetting(f)) copyField(from, to, f);
    to.paletteCount = from.paletteCount;
    std::copy(std::begin(from.paletteValues), std::end(from.paletteValues), std::begin(to.paletteValues));
    std::copy(std::begin(from.paletteColors), std::end(from.paletteColors), std::begin(to.paletteColors));
    to.typedSurvey = from.typedSurvey;
}

template <typename Steps>
void keepDepth(Steps& steps, std::size_t depth) {
    while (steps.size() > depth) steps.pop_front();
}

}  // namespace

SettingsSnapshot::SettingsSnapshot(const AppState& s) : kept_(std::make_unique<AppState>()) {
    copySettings(s, *kept_);
}

SettingsSnapshot::~SettingsSnapshot() = default;

bool SettingsSnapshot::sameAs(const AppState& s) const {
    for (const StateField& f : stateFields())
        if (isSetting(f) && !sameFieldValue(*kept_, s, f)) return false;
    const AppState& k = *kept_;
    return k.paletteCount == s.paletteCount &&
           std::memcmp(k.paletteValues, s.paletteValues, sizeof k.paletteValues) == 0 &&
           std::equal(std::begin(k.paletteColors), std::end(k.paletteColors), std::begin(s.paletteColors)) &&
           k.typedSurvey == s.typedSurvey;
}

bool SettingsSnapshot::changesLoadOf(const AppState& s) const {
    for (const StateField& f : stateFields())
        if (f.readByLoad && !sameFieldValue(*kept_, s, f)) return true;
    return kept_->typedSurvey != s.typedSurvey;
}

void SettingsSnapshot::applyTo(AppState& s) const { copySettings(*kept_, s); }

bool restoreSettings(AppState& s, Ui& ui, const SettingsSnapshot& to) {
    const bool reload = dataLoaded(s) && to.changesLoadOf(s);
    const bool hadMap = mapReady(s) != 0, hadImage = imageReady(s) != 0;
    to.applyTo(s);
    if (!dataLoaded(s)) {
        ui.invalidate();
        return true;
    }
    if (reload) {
        // As after OK in the data settings, which stores the grid
        // description: the map and image are stale whatever the load gives.
        noteSettingsStored(s, SettingsGroup::Grid);
        if (loadAcceptedGrid(s, ui) != StageResult::Done) {
            ui.invalidate();
            return false;
        }
    }
    // The picture shown before comes back built for the settings now: a
    // map that was there is built again, and its image with it.
    bool ok = true;
    if (hadMap || hadImage || reload) {
        ok = buildMap(s, ui) == StageResult::Done;
        if (ok && (hadImage || reload)) ok = buildImage(s, ui) == StageResult::Done;
    }
    ui.invalidate();
    return ok;
}

bool SettingsHistory::record(SettingsSnapshot before, const AppState& now) {
    if (before.sameAs(now)) return false;
    undo_.push_back(std::move(before));
    keepDepth(undo_, kDepth);
    redo_.clear();
    return true;
}

namespace {

// The newest step of from is restored; the settings it replaces go to to.
bool restoreStep(AppState& s, Ui& ui, std::deque<SettingsSnapshot>& from, std::deque<SettingsSnapshot>& to) {
    if (from.empty()) return false;
    to.emplace_back(s);
    SettingsSnapshot step = std::move(from.back());
    from.pop_back();
    std::ignore = restoreSettings(s, ui, step);
    return true;
}

}  // namespace

bool SettingsHistory::undo(AppState& s, Ui& ui) { return restoreStep(s, ui, undo_, redo_); }
bool SettingsHistory::redo(AppState& s, Ui& ui) { return restoreStep(s, ui, redo_, undo_); }

void SettingsHistory::clear() {
    undo_.clear();
    redo_.clear();
}

void ViewHistory::record(const DataWindow& before, const DataWindow& after, bool carriesOn) {
    if (before == after) return;
    const bool joins = carriesOn && lastKept_ && before == lastAfter_ && !back_.empty();
    if (!joins) {
        back_.push_back(before);
        keepDepth(back_, kDepth);
    }
    forward_.clear();
    lastKept_ = true;
    lastAfter_ = after;
}

namespace {

// Moves from one end of the history to the other until a window changes
// the view; a window the view already shows (clamped to the same) is
// dropped.
bool step(AppState& s, Ui& ui, std::deque<DataWindow>& from, std::deque<DataWindow>& to, bool& lastKept) {
    lastKept = false;
    while (!from.empty()) {
        const DataWindow here = viewWindow(s);
        const DataWindow there = from.back();
        from.pop_back();
        if (clampWindow(s, there) == here) continue;
        to.push_back(here);
        std::ignore = showWindow(s, ui, there);
        return true;
    }
    return false;
}

}  // namespace

bool ViewHistory::back(AppState& s, Ui& ui) { return step(s, ui, back_, forward_, lastKept_); }
bool ViewHistory::forward(AppState& s, Ui& ui) { return step(s, ui, forward_, back_, lastKept_); }

void ViewHistory::clear() {
    lastKept_ = false;
    back_.clear();
    forward_.clear();
}

}  // namespace gridtint

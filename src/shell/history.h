// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and Redo of settings, and Back and Forward through the views shown.
//
// A settings step is the settings as they were before a command changed
// them: every field the state table lets be set, the palette and the typed
// survey, apart from the view window, the pick and the file names (those
// follow the data, not the user's choices). A view step is a data window.
// Both histories are for one data file: opening another one clears them.
//
// No toolkit here: the window takes a snapshot before each command's chain
// and hands it over afterwards; tests drive the same calls headlessly.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>

#include "mapping/view_window.h"
#include "platform/ui.h"

namespace gridtint {

struct AppState;

// The settings of a state, kept apart from it.
class SettingsSnapshot {
public:
    explicit SettingsSnapshot(const AppState& s);
    SettingsSnapshot(SettingsSnapshot&&) noexcept = default;
    SettingsSnapshot& operator=(SettingsSnapshot&&) noexcept = default;
    ~SettingsSnapshot();

    // True when s holds the very same settings (doubles bit for bit).
    bool sameAs(const AppState& s) const;
    // True when the settings a data load reads differ from those of s:
    // going to this snapshot must read the file again.
    bool changesLoadOf(const AppState& s) const;
    // Writes the settings into s; everything else in s stays.
    void applyTo(AppState& s) const;

private:
    std::unique_ptr<AppState> kept_;
};

// Puts the settings of to into s and brings the picture up to date through
// the stages the commands run: the data read again when a setting of the
// load changed, then the map and the image when there are data, and a
// repaint. False when a stage failed (after its message).
bool restoreSettings(AppState& s, Ui& ui, const SettingsSnapshot& to);

class SettingsHistory {
public:
    // The most steps kept back; the oldest go first.
    static constexpr std::size_t kDepth = 100;

    // After a command: before holds the settings from before its chain. A
    // change becomes an undo step and drops the steps that could be redone.
    // True when it was recorded.
    bool record(SettingsSnapshot before, const AppState& now);

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // The last step undone (or redone), the picture rebuilt. False when
    // there is nothing to undo (redo): nothing is done then.
    bool undo(AppState& s, Ui& ui);
    bool redo(AppState& s, Ui& ui);
    void clear();

private:
    std::deque<SettingsSnapshot> undo_, redo_;
};

class ViewHistory {
public:
    static constexpr std::size_t kDepth = 100;

    // A zoom or pan moved the view from before to after; nothing is kept
    // when they are the same. A move that carries on the one recorded last
    // (the next notch of one turn of the wheel) joins its step when it
    // starts where that one ended.
    void record(const DataWindow& before, const DataWindow& after, bool carriesOn = false);

    bool canBack() const { return !back_.empty(); }
    bool canForward() const { return !forward_.empty(); }
    // The view before (after) the current one, shown as the zoom steps
    // show a window. False when there is none, or the window would not
    // change (the step is dropped then).
    bool back(AppState& s, Ui& ui);
    bool forward(AppState& s, Ui& ui);
    void clear();

private:
    std::deque<DataWindow> back_, forward_;
    bool lastKept_ = false;  // the newest back step is the last record's
    DataWindow lastAfter_;
};

}  // namespace gridtint

// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/follow_file.h"

#include <cctype>
#include <tuple>

#include "data/compression.h"
#include "data/field_splitter.h"
#include "mapping/color_range.h"
#include "mapping/image_builder.h"
#include "mapping/map_builder.h"
#include "mapping/pick.h"
#include "mapping/view_window.h"
#include "platform/dialog.h"
#include "platform/exchange.h"
#include "platform/headless_ui.h"
#include "shell/dlg_data.h"
#include "shell/open_data_file.h"
#include "state/state_fields.h"

namespace gridtint {

namespace {

// Every setting and result of from that the state field table names, the
// palette, the strategies, what the data were read from and whether they
// are loaded, copied into to.
void copyScalars(const AppState& from, AppState& to) {
    copyNamedFields(from, to, false);
    to.loadedReads = from.loadedReads;
    to.repairFn = from.repairFn;
    to.sampleFn = from.sampleFn;
    to.colorFn = from.colorFn;
    // Whether data are loaded, which marking what the state shows asks
    // (its products stay where they are).
    to.stamps.data = from.stamps.data;
}

struct Pick {
    int valid, screenX, screenY, mapX, mapY;
};

Pick pickOf(const AppState& s) { return {s.pickValid, s.pickScreenX, s.pickScreenY, s.pickMapX, s.pickMapY}; }

void restorePick(AppState& s, const Pick& p) {
    s.pickValid = p.valid;
    s.pickScreenX = p.screenX;
    s.pickScreenY = p.screenY;
    s.pickMapX = p.mapX;
    s.pickMapY = p.mapY;
}

// The view as it was before the data changed: the whole survey stays the
// whole (new) survey, a zoomed window stays where it was, within the new
// bounds. True when the window differs from what the map was built for.
bool keepView(AppState& s, bool wasWhole, const DataWindow& before) {
    if (wasWhole) {
        const bool changed = !showsWholeSurvey(s);
        resetViewWindow(s);
        return changed;
    }
    return setViewWindow(s, before);
}

// Types the survey values the user typed over into the "Data" dialog again,
// as they were typed. The name of the first box that does not take its
// value, or empty.
std::string typeAgain(const AppState& s, DlgData& d) {
    DialogUser user(d);
    const struct {
        unsigned bit;
        int box;
        const char* name;
        std::string text;
    } boxes[] = {
        {kTypedXMin, DlgData::kXMinBox, "xMin", showReal(s.xMin)},
        {kTypedXMax, DlgData::kXMaxBox, "xMax", showReal(s.xMax)},
        {kTypedYMin, DlgData::kYMinBox, "yMin", showReal(s.yMin)},
        {kTypedYMax, DlgData::kYMaxBox, "yMax", showReal(s.yMax)},
        {kTypedZMin, DlgData::kZMinBox, "zMin", showReal(s.zMin)},
        {kTypedZMax, DlgData::kZMaxBox, "zMax", showReal(s.zMax)},
        {kTypedDx, DlgData::kDxBox, "dx", showReal(s.dx)},
        {kTypedDy, DlgData::kDyBox, "dy", showReal(s.dy)},
        {kTypedDataCount, DlgData::kDataCountBox, "dataCount", std::to_string(s.dataCount)},
        {kTypedGridNx, DlgData::kGridNxBox, "gridNx", std::to_string(s.gridNx)},
        {kTypedGridNy, DlgData::kGridNyBox, "gridNy", std::to_string(s.gridNy)},
    };
    for (const auto& b : boxes)
        if ((s.typedSurvey & b.bit) && !user.type(b.box, b.text)) return b.name;
    if ((s.typedSurvey & kTypedXFirst) && !user.setChecked(DlgData::kXFirstCheck, s.xFirst != 0)) return "xFirst";
    return {};
}

}  // namespace

std::string AnswerMemory::kindOf(const std::string& question) {
    // Numbers (counts, sizes) differ from one asking to the next.
    std::string kind;
    bool inNumber = false;
    for (char c : question) {
        const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
        if (digit && !inNumber) kind += '#';
        if (!digit) kind += c;
        inNumber = digit;
    }
    return kind;
}

std::optional<Answer> AnswerMemory::answerFor(const std::string& question) const {
    auto it = answers_.find(kindOf(question));
    if (it == answers_.end()) return std::nullopt;
    return it->second;
}

Answer UnattendedUi::messageBox(const std::string& text, Buttons buttons) {
    if (buttons == Buttons::YesNo) return answers_.answerFor(text).value_or(Answer::Yes);
    notes_.push_back(text);
    return Answer::Ok;
}

DialogResult UnattendedUi::runModal(Dialog& dialog) {
    // As filled: shown, then OK once; a dialog that stays open is cancelled.
    dialog.resetEnd();
    dialog.attachUi(*this);
    dialog.onOpen();
    const std::size_t said = notes_.size();
    dialog.OnOK();
    if (!dialog.ended()) {
        // The "Data" dialog says why it keeps its values: they do not fit.
        if (!refused_ && notes_.size() > said && dynamic_cast<DlgData*>(&dialog)) refused_ = notes_[said];
        dialog.OnCancel();
    }
    return dialog.result();
}

void UnattendedUi::setBusyCursor(bool on) {
    if (on)
        busy_.emplace(inner_);
    else
        busy_.reset();
}

ReloadResult reloadUnattended(AppState& s, Ui& ui, const AnswerMemory& answers, std::vector<std::string>& notes) {
    UnattendedUi unattended(ui, answers);
    // The chain runs on a state of its own: until it has succeeded, the
    // view keeps painting the data and picture it had.
    auto fresh = std::make_unique<AppState>();
    copyScalars(s, *fresh);
    fresh->typedSurvey = s.typedSurvey;
    fresh->dataFileName = s.loadedFileName;
    OpenOptions open;
    open.path = s.loadedFileName;
    std::string untyped;
    open.beforeDataOk = [&s, &untyped](DlgData& d) {
        if (untyped.empty()) untyped = typeAgain(s, d);
    };
    // The document's generator goes on through the reload, as it does
    // through any load of the document.
    fresh->random = s.random;
    const bool ok = openDataFile(*fresh, unattended, open) && dataLoaded(*fresh);
    s.random = fresh->random;
    notes = unattended.notes();
    if (!untyped.empty()) {
        notes.insert(notes.begin(), "Follow file stopped: the Data dialog does not take the " + untyped +
                                        " typed in it again");
        return ReloadResult::SettingsRefused;
    }
    if (!ok) {
        if (!unattended.refused()) return ReloadResult::Failed;
        notes.insert(notes.begin(), "Follow file stopped: what was typed in the Data dialog does not fit the file "
                                    "any more (" + *unattended.refused() + ")");
        return ReloadResult::SettingsRefused;
    }
    // A Yes given on the user's behalf (the grid size question) repaired
    // this load; the user's own choice stays for every later one.
    const bool repairedForThisLoad = fresh->useRepair != s.useRepair;
    fresh->useRepair = s.useRepair;
    fresh->typedSurvey = s.typedSurvey;

    const bool wasWhole = showsWholeSurvey(s);
    const DataWindow before = viewWindow(s);
    const Pick pick = pickOf(s);
    copyScalars(*fresh, s);
    adoptProducts(s, *fresh);
    s.surveyValues.reset();
    restorePick(s, pick);
    followPick(s);  // onto its data point in the reloaded data
    // A followed file is shown, whatever autoProcess says about loads. A
    // shade taken from another file's relief is one the chain's own state
    // did not have: the map is shaded with it here.
    const bool reliefShade = s.shading != 0 && s.reliefGrid.present();
    if (keepView(s, wasWhole, before) || !mapReady(s) || !imageReady(s) || reliefShade) {
        std::ignore = buildMap(s, unattended);
        std::ignore = buildImage(s, unattended);
    }
    ui.invalidate();
    return repairedForThisLoad ? ReloadResult::RepairedForThisLoad : ReloadResult::Loaded;
}

void PendingMark::run() {
    std::ignore = follower_.markSettings(*settings_);
    done_.store(true, std::memory_order_release);
}

void FollowSession::start(const AppState& s) {
    active_ = true;
    lastNote_.clear();
    load_ = loadMarkOf(s);
    markLoaded(s);
}

void FollowSession::stop() {
    active_ = false;
    if (pending_) pending_->cancel();
    pending_.reset();
}

void FollowSession::markLoaded(const AppState& s) {
    if (pending_) pending_->cancel();
    pending_.reset();
    // A grid that does not match its settings fails at once.
    if (!runMark || !dataLoaded(s) || s.dataGrid.rows() != s.gridNy || s.dataGrid.cols() != s.gridNx) {
        std::ignore = follower_.mark(s);
        return;
    }
    follower_.forget();
    auto mark = std::make_shared<PendingMark>();
    mark->settings_ = std::make_unique<AppState>();
    copyScalars(s, *mark->settings_);
    mark->settings_->typedSurvey = s.typedSurvey;
    mark->follower_.setCancel(&mark->cancel_);
    pending_ = mark;
    runMark(std::move(mark));
}

bool FollowSession::finishMark(const std::shared_ptr<PendingMark>& mark) {
    if (!mark || mark != pending_ || !mark->done_.load(std::memory_order_acquire)) return false;
    pending_.reset();
    follower_ = std::move(mark->follower_);
    follower_.setCancel(nullptr);
    return true;
}

FollowSession::LoadMark FollowSession::loadMarkOf(const AppState& s) {
    return {s.dataGrid.data(), s.loadedFileName, s.gridNx, s.gridNy, s.useRepair, dataLoaded(s)};
}

bool FollowSession::afterChain(const AppState& s) {
    if (!active_ || loadMarkOf(s) == load_) return false;
    start(s);
    return true;
}

FollowOutcome FollowSession::failed(const std::string& note) {
    FollowOutcome out{FollowOutcome::Failed, note};
    if (note == lastNote_) out.note.clear();
    lastNote_ = note;
    return out;
}

FollowOutcome FollowSession::update(AppState& s, Ui& ui, const AnswerMemory& answers) {
    if (!active_ || pending_) return {};
    switch (follower_.check()) {
        case FollowChange::None:
            return {};
        case FollowChange::Unreadable: {
            FollowOutcome out = failed("Cannot read " + s.loadedFileName + " any more; the picture stays as it was");
            out.kind = FollowOutcome::Unreadable;
            return out;
        }
        case FollowChange::Appended:
            return appended(s, ui, answers);
        case FollowChange::Reload:
            break;
    }
    return reload(s, ui, answers);
}

FollowOutcome FollowSession::appended(AppState& s, Ui& ui, const AnswerMemory& answers) {
    const bool wasWhole = showsWholeSurvey(s);
    const DataWindow before = viewWindow(s);
    std::string repairText;
    switch (follower_.apply(s, repairText)) {
        case FollowApplied::Reload:
            return reload(s, ui, answers);
        case FollowApplied::RepairFailed:
            return failed(repairText);
        case FollowApplied::Updated:
            break;
    }
    load_ = loadMarkOf(s);
    keepView(s, wasWhole, before);
    // As after a load: the range follows the grown data.
    if (s.autoColorRange) deriveColorRange(s, true);
    // A followed file is shown, whatever autoProcess says about loads.
    UnattendedUi unattended(ui, answers);
    if (buildMap(s, unattended) == StageResult::Failed || buildImage(s, unattended) == StageResult::Failed)
        return failed(unattended.notes().empty() ? "The map could not be built" : unattended.notes().front());
    lastNote_.clear();
    ui.invalidate();
    return {FollowOutcome::Appended, {}};
}

FollowOutcome FollowSession::reload(AppState& s, Ui& ui, const AnswerMemory& answers) {
    std::vector<std::string> notes;
    switch (reloadUnattended(s, ui, answers, notes)) {
        case ReloadResult::Failed:
            // What s shows is not the file any more: every later change
            // tries the whole chain again.
            follower_.forget();
            return failed(notes.empty() ? "The file could not be loaded again" : notes.front());
        case ReloadResult::SettingsRefused:
            stop();
            follower_.forget();
            lastNote_.clear();
            return {FollowOutcome::Stopped, notes.front()};
        case ReloadResult::RepairedForThisLoad:
            // The grid is not what the settings load: the next change
            // loads the file again under them.
            load_ = loadMarkOf(s);
            follower_.forget();
            lastNote_.clear();
            return {FollowOutcome::Reloaded, "the records do not fill the grid: repaired for this load only"};
        case ReloadResult::Loaded:
            break;
    }
    load_ = loadMarkOf(s);
    markLoaded(s);
    lastNote_.clear();
    return {FollowOutcome::Reloaded, {}};
}

std::string followRefusal(const AppState& s) {
    // Appended lines are read the plain white-space way only.
    if (needsSplitter(s))
        return std::string("The data file is read as fields separated by ") + separatorName(s.fieldSeparator) +
               (s.useNoData ? " with a no-data value" : "") + ": such a file cannot be followed yet, and Follow file is off";
    const Compression c = compressionOfFile(s.loadedFileName);
    if (c == Compression::None) return {};
    return std::string("The data file is compressed (") + compressionName(c) +
           "): a compressed file cannot be followed, and Follow file is off";
}

}  // namespace gridtint

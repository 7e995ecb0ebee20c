// SPDX-License-Identifier: GPL-3.0-or-later
// Follow file against a fresh open: a file opened in part and followed as
// the rest of its bytes arrive, in two appends, must end with the data, the
// survey, the color range, the map and the image that opening the whole
// file gives under the same settings. The first bytes choose the record
// layout, the header, the load (in file order, binned or triangulated,
// with a typed grid size or the survey's), the log of z and where the file
// is cut, and whether a digit of the bytes the load read is written over
// in place before following begins (the follower must then load the file
// again rather than go on from what it read).
//
// Questions are answered alike on both sides: No to a grid size that does
// not match the records (a fresh open of a half-written row stops there,
// while the follower keeps the row's missing cells), Yes to placing the
// points. Where the fresh open fails, or the follower could not update,
// there is nothing to compare.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "fuzz_file.h"
#include "platform/headless_ui.h"
#include "shell/dlg_data.h"
#include "shell/follow_file.h"
#include "shell/open_data_file.h"
#include "state/app_state.h"

namespace {

using namespace gridtint;

constexpr std::size_t kSettingBytes = 6;
constexpr const char* kPlaceQuestion = "GridPoints(Empty,Overwitten,Total)=(0,0,0), Continue";

class AnsweringUi : public HeadlessUi {
public:
    Answer messageBox(const std::string& text, Buttons buttons) override {
        if (buttons == Buttons::YesNo)
            defaultAnswer = AnswerMemory::kindOf(text) == AnswerMemory::kindOf(kPlaceQuestion) ? Answer::Yes : Answer::No;
        return HeadlessUi::messageBox(text, buttons);
    }
};

// The settings an input picks.
struct Picked {
    int columnCount, xColumn, yColumn, zColumn, headerLines, takeLog, useRepair, repairMode, gridMethod;
    int typedNx, typedNy;  // 0: as surveyed
};

std::unique_ptr<AppState> stateFor(const Picked& k) {
    auto s = std::make_unique<AppState>();
    s->columnCount = k.columnCount;
    s->xColumn = k.xColumn;
    s->yColumn = k.yColumn;
    s->zColumn = k.zColumn;
    s->headerLines = k.headerLines;
    s->takeLog = k.takeLog;
    s->useRepair = k.useRepair;
    s->repairMode = k.repairMode;
    s->gridMethod = k.gridMethod;
    s->mapWidth = 24;
    s->mapHeight = 20;
    return s;
}

// Opens path with the Data dialog accepted, after typing the grid size of
// k where typed says (the TypedSurvey bits).
bool openAs(AppState& s, const Picked& k, unsigned typed, const std::string& path) {
    AnsweringUi ui;
    OpenOptions o;
    o.path = path;
    o.beforeDataOk = [&k, typed](DlgData& d) {
        DialogUser user(d);
        if (typed & kTypedGridNx) user.type(DlgData::kGridNxBox, std::to_string(k.typedNx));
        if (typed & kTypedGridNy) user.type(DlgData::kGridNyBox, std::to_string(k.typedNy));
    };
    return openDataFile(s, ui, o) && dataLoaded(s) && imageReady(s);
}

bool sameBits(const void* a, const void* b, std::size_t n) { return n == 0 || std::memcmp(a, b, n) == 0; }

bool sameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

void expectSame(const AppState& followed, const AppState& fresh) {
    bool same = followed.gridNx == fresh.gridNx && followed.gridNy == fresh.gridNy &&
                followed.xFirst == fresh.xFirst && followed.dataCount == fresh.dataCount;
    // The members sit in different settings groups: listed as members of the whole.
    using Member = double AppState::*;
    for (Member f : std::initializer_list<Member>{&AppState::xMin, &AppState::xMax, &AppState::yMin, &AppState::yMax,
                                                  &AppState::zMin, &AppState::zMax, &AppState::dx, &AppState::dy,
                                                  &AppState::colorZmin, &AppState::colorZmax})
        same = same && sameDouble(followed.*f, fresh.*f);
    same = same && followed.dataGrid.rows() == fresh.dataGrid.rows() && followed.dataGrid.cols() == fresh.dataGrid.cols();
    if (same) {
        const std::size_t cells = std::size_t(fresh.dataGrid.rows()) * std::size_t(fresh.dataGrid.cols());
        for (std::size_t i = 0; i < cells && same; ++i) same = sameDouble(followed.dataGrid.data()[i], fresh.dataGrid.data()[i]);
        same = same && (followed.gridOrigin == nullptr) == (fresh.gridOrigin == nullptr) &&
               (!fresh.gridOrigin || followed.gridOrigin->origin == fresh.gridOrigin->origin);
        const std::size_t pixels = std::size_t(fresh.mapWidth) * std::size_t(fresh.mapHeight);
        same = same && imageReady(followed) && imageReady(fresh) &&
               sameBits(followed.imageGrid.data(), fresh.imageGrid.data(), pixels * sizeof(Color));
    }
    if (!same) {
        std::fprintf(stderr, "followed %dx%d count %d x %g..%g y %g..%g z %g..%g; fresh %dx%d count %d x %g..%g y %g..%g z %g..%g\n",
                     followed.gridNx, followed.gridNy, followed.dataCount, followed.xMin, followed.xMax, followed.yMin,
                     followed.yMax, followed.zMin, followed.zMax, fresh.gridNx, fresh.gridNy, fresh.dataCount, fresh.xMin,
                     fresh.xMax, fresh.yMin, fresh.yMax, fresh.zMin, fresh.zMax);
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kSettingBytes) return 0;
    Picked k{};
    k.columnCount = 1 + data[0] % 4;
    k.xColumn = 1 + (data[0] >> 2) % k.columnCount;
    k.yColumn = 1 + (data[0] >> 4) % k.columnCount;
    k.zColumn = 1 + (data[0] >> 6) % k.columnCount;
    k.headerLines = data[1] % 3;
    k.takeLog = (data[1] >> 2) & 1;
    k.useRepair = (data[1] >> 3) & 1;
    k.repairMode = ((data[1] >> 4) & 1);  // first found or average: the random fill draws differently per load
    k.gridMethod = (data[1] >> 6) % 3;  // binned, linear, natural neighbour
    if ((k.useRepair || k.gridMethod) && (data[1] & 0x20)) {
        k.typedNx = 1 + data[2] % 6;
        k.typedNy = 1 + (data[2] >> 3) % 6;
    }
    std::string text(reinterpret_cast<const char*>(data + kSettingBytes), size - kSettingBytes);
    const std::size_t cut1 = text.size() * data[3] / 255;
    const std::size_t cut2 = cut1 + (text.size() - cut1) * data[4] / 255;
    // How the first cut's bytes were written: the follower's mark may come
    // after the load, with more bytes already there.
    const std::size_t seenAtMark = cut1 + (cut2 - cut1) * (data[5] & 3) / 3;

    const std::string& path = fuzz::inputPath("follow");
    auto followed = stateFor(k);
    if (!fuzz::writeInput(path, data + kSettingBytes, cut1)) return 0;
    const unsigned typed = k.typedNx ? kTypedGridNx | kTypedGridNy : 0;
    if (!openAs(*followed, k, typed, path)) return 0;
    if ((data[5] & 4) && cut1 > 0) {
        char& c = text[cut1 * (data[5] >> 3) / 32];
        if (c >= '0' && c <= '9') c = static_cast<char>('0' + (c - '0' + 1) % 10);
    }
    if (!fuzz::writeInput(path, reinterpret_cast<const std::uint8_t*>(text.data()), seenAtMark)) return 0;

    AnswerMemory answers;
    answers.remember(kGridSizeQuestion, Answer::No);
    answers.remember(kPlaceQuestion, Answer::Yes);
    FollowSession session;
    session.start(*followed);
    AnsweringUi ui;
    bool followedAll = true;
    for (std::size_t upTo : {cut2, text.size()}) {
        std::FILE* f = std::fopen(path.c_str(), "ab");
        if (!f) return 0;
        const std::size_t from = upTo == cut2 ? seenAtMark : cut2;
        const bool written = std::fwrite(text.data() + from, 1, upTo - from, f) == upTo - from;
        if (std::fclose(f) != 0 || !written) return 0;
        const FollowOutcome out = session.update(*followed, ui, answers);
        if (out.kind == FollowOutcome::Failed || out.kind == FollowOutcome::Unreadable ||
            out.kind == FollowOutcome::Stopped)
            followedAll = false;
        // A reload repaired on the Yes for the user shows what a fresh open
        // under the settings would refuse; it is not compared.
        if (out.kind == FollowOutcome::Reloaded && !out.note.empty()) followedAll = false;
    }
    if (!followedAll) return 0;

    // The user of the fresh open changes what the first open's user
    // changed: a size typed as the survey gave it is no change.
    auto fresh = stateFor(k);
    if (!openAs(*fresh, k, followed->typedSurvey, path)) return 0;
    expectSame(*followed, *fresh);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/chain_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialog.h"
#include "platform/headless_ui.h"

namespace gridtint {
namespace {

// A host that waits as the plain one does, and counts what it is asked.
class CountingHost : public ChainHost {
public:
    void wake(ChainRun&) override { ++wakes; }
    void wait(ChainRun& run) override {
        ++waits;
        waitedOn = std::this_thread::get_id();
        while (!run.over()) {
            run.waitForWork();
            run.serve();
        }
    }
    std::atomic<int> wakes = 0;
    int waits = 0;
    std::thread::id waitedOn;
};

struct NamedDialog : Dialog {
    void OnOK() override {
        opened = true;
        endDialog(DialogResult::Ok);
    }
    bool opened = false;
};

// The chain runs on a thread of its own; every question, message, dialog,
// chooser and note reaches the Ui on the asking thread, in the order the
// chain gave them, and the chain goes on with the answers given there.
TEST(ChainThread, WhatAChainAsksIsAnsweredOnTheAskingThreadInOrder) {
    for (const bool withHost : {false, true}) {
        SCOPED_TRACE(withHost ? "a host of its own" : "the plain wait");
        HeadlessUi ui;
        ui.scriptAnswers({Answer::No});
        ui.scriptFiles({"/tmp/chosen.dat"});
        const std::thread::id asking = std::this_thread::get_id();
        std::vector<std::string> seen;
        std::vector<bool> onAskingThread;
        auto note = [&](const std::string& what) {
            seen.push_back(what);
            onAskingThread.push_back(std::this_thread::get_id() == asking);
        };
        ui.onProgress = [&](int percent) { note("progress " + std::to_string(percent)); };
        ui.onMessage = [&](const RecordedMessage& m) { note("box " + m.text); };
        ui.onModal = [&](Dialog& d) {
            note("dialog");
            d.press(kIdOk);
            return d.result();
        };

        std::thread::id chainThread;
        bool flaggedAsChain = false;
        Answer answer = Answer::Yes;
        std::string chosen;
        DialogResult modal = DialogResult::Cancel;
        NamedDialog dialog;
        CountingHost host;
        runChainThread(
            ui,
            [&](Ui& chainUi) {
                chainThread = std::this_thread::get_id();
                flaggedAsChain = onChainThread();
                const BusyCursor busy(chainUi);
                chainUi.progress(0);
                chainUi.showStatus("reading");
                answer = chainUi.messageBox("Go on?", Buttons::YesNo);
                chainUi.progress(50);
                showMessage(chainUi, "Half way");
                chainUi.progress(-1);
                chainUi.invalidate();
                chosen = "/tmp/proposed.dat";
                std::ignore = chainUi.chooseFile(0, "Open", {}, chosen);
                modal = chainUi.runModal(dialog);
            },
            withHost ? &host : nullptr);

        EXPECT_NE(chainThread, asking);
        EXPECT_TRUE(flaggedAsChain);
        EXPECT_FALSE(onChainThread());
        EXPECT_EQ(seen, (std::vector<std::string>{"progress 0", "box Go on?", "progress 50", "box Half way",
                                                  "progress -1", "dialog"}));
        EXPECT_EQ(onAskingThread, std::vector<bool>(seen.size(), true));
        EXPECT_EQ(answer, Answer::No);
        EXPECT_EQ(chosen, "/tmp/chosen.dat");
        EXPECT_EQ(modal, DialogResult::Ok);
        EXPECT_TRUE(dialog.opened);
        EXPECT_EQ(ui.statusTexts(), std::vector<std::string>{"reading"});
        EXPECT_EQ(ui.invalidateCount(), 1);
        // The chain's guard shows the wait cursor once, from its opening to
        // its closing.
        EXPECT_EQ(ui.busyOnCount(), 1);
        EXPECT_EQ(ui.busyOffCount(), 1);
        EXPECT_FALSE(ui.busy());
        if (withHost) {
            EXPECT_EQ(host.waits, 1);
            EXPECT_EQ(host.waitedOn, asking);
            EXPECT_GE(host.wakes, 1);
        }
    }
}

// A chain that runs another (a dialog's OK inside a command) stays on its
// own thread; what it touches beside its Ui is reached on the asking
// thread, and the cancel question is asked on the chain's.
TEST(ChainThread, ChainsWithinAChainAndWhatTheyTouchBesideTheUi) {
    HeadlessUi ui;
    ui.cancel = true;
    const std::thread::id asking = std::this_thread::get_id();
    std::thread::id outer, inner, viaUi, touched;
    bool cancelSeen = false;
    runChainThread(ui, [&](Ui& chainUi) {
        outer = std::this_thread::get_id();
        chainUi.runChain([&](Ui&) { inner = std::this_thread::get_id(); });
        runChainThread(chainUi, [&](Ui&) { viaUi = std::this_thread::get_id(); });
        onAskingThread(chainUi, [&] { touched = std::this_thread::get_id(); });
        cancelSeen = chainUi.cancelRequested();
    });
    EXPECT_NE(outer, asking);
    EXPECT_EQ(inner, outer);
    EXPECT_EQ(viaUi, outer);
    EXPECT_EQ(touched, asking);
    EXPECT_TRUE(cancelSeen);
    EXPECT_EQ(ui.cancelQueries(), 1);

    // Outside a chain it all happens at once, here.
    onAskingThread(ui, [&] { touched = std::this_thread::get_id(); });
    EXPECT_EQ(touched, asking);
    ui.runChain([&](Ui& same) {
        inner = std::this_thread::get_id();
        EXPECT_EQ(&same, &ui);
    });
    EXPECT_EQ(inner, asking);
}

// A failure thrown by the chain comes out of the call that ran it, after
// what it handed over has been served; one thrown while a question is
// answered comes out where the chain asked it.
TEST(ChainThread, FailuresComeBackToWhoeverCausedThem) {
    HeadlessUi ui;
    ui.onMessage = [](const RecordedMessage& m) {
        if (m.text == "Fail here") throw std::runtime_error("the answer failed");
    };
    std::string caughtInChain;
    EXPECT_THROW(runChainThread(ui,
                                [&](Ui& chainUi) {
                                    try {
                                        showMessage(chainUi, "Fail here");
                                    } catch (const std::runtime_error& e) {
                                        caughtInChain = e.what();
                                    }
                                    chainUi.progress(10);
                                    throw std::logic_error("the chain failed");
                                }),
                 std::logic_error);
    EXPECT_EQ(caughtInChain, "the answer failed");
    EXPECT_EQ(ui.progressReports(), std::vector<int>{10});
}

}  // namespace
}  // namespace gridtint

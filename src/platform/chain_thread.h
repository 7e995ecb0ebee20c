// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a chain of stages on a thread of its own while the thread that asked
// for it stays free to paint and to take what stops a read. Every question,
// message, dialog, chooser and note the chain gives its Ui is handed over to
// the asking thread, in the order given; the chain waits for each answer
// (for a note it does not wait). Only cancelRequested is asked on the
// chain's own thread, which is why a Ui keeps it cheap and safe to ask from
// any thread.
//
// It holds no program state: the chain's state is the caller's, and the
// asking thread must leave it alone until the chain has ended (it is free
// to read it while it answers a question, as the chain waits meanwhile).
#pragma once

#include <functional>

#include "platform/ui.h"

namespace gridtint {

class ChainRun;

// What the asking thread does while a chain runs on its thread.
class ChainHost {
public:
    virtual ~ChainHost() = default;
    // Called on the chain's thread when something waits for the asking
    // thread, and once when the chain has ended: the asking thread is to
    // call run.serve() soon. Safe to call from any thread.
    virtual void wake(ChainRun& run) = 0;
    // On the asking thread: serves run until run.over(). The plain host
    // waits on run.waitForWork(); a window runs its events meanwhile.
    virtual void wait(ChainRun& run) = 0;
};

// One chain under way, as its host sees it.
class ChainRun {
public:
    // True once the chain has ended and all it handed over has been served.
    bool over() const;
    // Runs, on the asking thread, what the chain has handed over so far,
    // in order; returns when nothing more waits.
    void serve();
    // Blocks the asking thread until something waits to be served or the
    // chain has ended.
    void waitForWork();

private:
    friend void runChainThread(Ui&, const std::function<void(Ui&)>&, ChainHost*);
    friend class RelayUi;
    struct Shared;
    explicit ChainRun(Shared& shared) : shared_(shared) {}
    Shared& shared_;
};

// Runs work on a new thread with a Ui that hands everything over to ui on
// the calling thread, and returns once work has ended and all it handed
// over has been served; host says how the calling thread waits meanwhile
// (null: it only serves). An exception work throws comes out here.
// Called on a chain's thread (with any Ui), work runs there at once: a chain
// that runs another stays on its thread.
void runChainThread(Ui& ui, const std::function<void(Ui&)>& work, ChainHost* host = nullptr);

// True on the thread of a chain that runChainThread runs.
bool onChainThread();

// On a chain's thread, with the Ui it was given: runs fn on the asking
// thread and waits for it, for what a chain touches beside its Ui (a
// dialog's controls in a window). Anywhere else fn runs at once.
void onAskingThread(Ui& ui, const std::function<void()>& fn);

}  // namespace gridtint

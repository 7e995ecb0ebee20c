// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/chain_thread.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace gridtint {

namespace {

thread_local bool chainThread = false;

}  // namespace

struct ChainRun::Shared {
    ChainHost* host = nullptr;
    std::mutex mutex;
    std::condition_variable askingSide;  // work waits, or the chain ended
    std::condition_variable chainSide;   // an answer came
    std::deque<std::function<void()>> work;
    bool ended = false;
    int serving = 0;  // tasks taken from work and not yet done
    std::exception_ptr failure;  // the first a handed-over note threw
};

bool ChainRun::over() const {
    std::lock_guard lock(shared_.mutex);
    return shared_.ended && shared_.work.empty() && shared_.serving == 0;
}

void ChainRun::serve() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(shared_.mutex);
            if (shared_.work.empty()) return;
            task = std::move(shared_.work.front());
            shared_.work.pop_front();
            ++shared_.serving;
        }
        // A task may open a dialog whose events serve this run again: the
        // next task is taken only once this one has been done.
        task();
        std::lock_guard lock(shared_.mutex);
        --shared_.serving;
    }
}

void ChainRun::waitForWork() {
    std::unique_lock lock(shared_.mutex);
    shared_.askingSide.wait(lock, [this] { return !shared_.work.empty() || shared_.ended; });
}

// The Ui the chain's thread is given: everything but cancelRequested goes
// to the asking thread's Ui, in order.
class RelayUi : public Ui {
public:
    RelayUi(Ui& owner, ChainRun::Shared& shared)
        : owner_(owner), shared_(shared), previewFrom_(owner.previewFromBytes()) {}

    Answer messageBox(const std::string& text, Buttons buttons) override {
        return ask([&] { return owner_.messageBox(text, buttons); });
    }
    void invalidate() override {
        post([this] { owner_.invalidate(); });
    }
    bool chooseFile(int mode, const std::string& title, const std::vector<FileFilter>& filter,
                    std::string& path) override {
        return ask([&] { return owner_.chooseFile(mode, title, filter, path); });
    }
    bool runProgram(const std::string& program, const std::string& argument) override {
        return ask([&] { return owner_.runProgram(program, argument); });
    }
    bool openDocument(const std::string& path) override {
        return ask([&] { return owner_.openDocument(path); });
    }
    DialogResult runModal(Dialog& dialog) override {
        return ask([&] { return owner_.runModal(dialog); });
    }
    bool saveViewImage(const std::string& path) override {
        return ask([&] { return owner_.saveViewImage(path); });
    }
    bool exportViewImage(const std::string& path, const PictureChoice& choice) override {
        return ask([&] { return owner_.exportViewImage(path, choice); });
    }
    double devicePixelScale() const override {
        return ask([&] { return owner_.devicePixelScale(); });
    }
    bool copyView(const std::string& text) override {
        return ask([&] { return owner_.copyView(text); });
    }
    // The first report of a read is waited for: the read goes on once its
    // progress (and a window's Cancel) shows. The rest are not.
    void progress(int percent) override {
        const bool starts = percent >= 0 && !reading_;
        reading_ = percent >= 0;
        if (starts)
            call([this, percent] { owner_.progress(percent); });
        else
            post([this, percent] { owner_.progress(percent); });
    }
    bool chooseColor(const std::string& title, Color& color) override {
        return ask([&] { return owner_.chooseColor(title, color); });
    }
    bool cancelRequested() override { return owner_.cancelRequested(); }
    void showStatus(const std::string& text) override {
        post([this, text] { owner_.showStatus(text); });
    }
    long long previewFromBytes() const override { return previewFrom_; }
    void showPreview(PreviewPaint paint) override {
        post([this, paint = std::move(paint)]() mutable { owner_.showPreview(std::move(paint)); });
    }
    // Already on a chain's thread: the chain runs here.
    void runChain(const std::function<void(Ui&)>& work) override { work(*this); }

    // Runs fn on the asking thread and waits for its answer.
    template <class Fn>
    std::invoke_result_t<Fn&> ask(Fn fn) const {
        std::invoke_result_t<Fn&> answer{};
        call([&] { answer = fn(); });
        return answer;
    }

    // Runs fn on the asking thread and waits for it; what it throws is
    // thrown here.
    void call(const std::function<void()>& fn) const {
        bool done = false;
        std::exception_ptr thrown;
        {
            std::lock_guard lock(shared_.mutex);
            shared_.work.emplace_back([&] {
                try {
                    fn();
                } catch (...) {
                    thrown = std::current_exception();
                }
                std::lock_guard inner(shared_.mutex);
                done = true;
                shared_.chainSide.notify_all();
            });
        }
        shared_.askingSide.notify_all();
        if (shared_.host) shared_.host->wake(run_);
        std::unique_lock lock(shared_.mutex);
        shared_.chainSide.wait(lock, [&] { return done; });
        if (thrown) std::rethrow_exception(thrown);
    }

protected:
    // The asking thread's guard opens with the first of the chain's and
    // closes with the last, so its own guards nest around them.
    void setBusyCursor(bool on) override {
        post([this, on] {
            if (on)
                guard_.emplace(owner_);
            else
                guard_.reset();
        });
    }

private:
    // Hands fn to the asking thread without waiting for it.
    void post(std::function<void()> fn) {
        {
            std::lock_guard lock(shared_.mutex);
            shared_.work.emplace_back([this, fn = std::move(fn)] {
                try {
                    fn();
                } catch (...) {
                    std::lock_guard inner(shared_.mutex);
                    if (!shared_.failure) shared_.failure = std::current_exception();
                }
            });
        }
        shared_.askingSide.notify_all();
        if (shared_.host) shared_.host->wake(run_);
    }

    Ui& owner_;
    ChainRun::Shared& shared_;
    mutable ChainRun run_{shared_};
    const long long previewFrom_;
    std::optional<BusyCursor> guard_;  // touched on the asking thread only
    bool reading_ = false;             // on the chain's thread: a read has reported
};

bool onChainThread() { return chainThread; }

void runChainThread(Ui& ui, const std::function<void(Ui&)>& work, ChainHost* host) {
    if (chainThread) {
        work(ui);
        return;
    }
    ChainRun::Shared shared;
    shared.host = host;
    ChainRun run(shared);
    std::exception_ptr thrown;
    {
        RelayUi relay(ui, shared);
        std::thread chain([&] {
            chainThread = true;
            try {
                work(relay);
            } catch (...) {
                thrown = std::current_exception();
            }
            {
                std::lock_guard lock(shared.mutex);
                shared.ended = true;
            }
            shared.askingSide.notify_all();
            if (host) host->wake(run);
        });
        if (host)
            host->wait(run);
        while (!run.over()) {
            run.waitForWork();
            run.serve();
        }
        chain.join();
        // The relay's own guard, if its chain left one open, closes here.
    }
    if (thrown) std::rethrow_exception(thrown);
    if (shared.failure) std::rethrow_exception(shared.failure);
}

void onAskingThread(Ui& ui, const std::function<void()>& fn) {
    auto* relay = chainThread ? dynamic_cast<RelayUi*>(&ui) : nullptr;
    if (relay)
        relay->call(fn);
    else
        fn();
}

}  // namespace gridtint

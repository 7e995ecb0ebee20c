// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/worker_pool.h"

#include <system_error>

namespace gridtint {

WorkerPool::WorkerPool(int helpers) {
    try {
        for (int i = 0; i < helpers; ++i) threads_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(m_);
        // Set under the mutex, so that a helper between testing its condition and falling asleep
        // cannot miss the wake-up and leave join() waiting forever.
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkerPool::start(const std::function<void(int)>& job, int parts) {
    {
        std::lock_guard<std::mutex> lock(m_);
        job_ = &job;
        next_ = 1;
        parts_ = parts;
    }
    wake_.notify_all();
}

void WorkerPool::wait() {
    std::unique_lock<std::mutex> lock(m_);
    while (next_ < parts_) {
        const int part = next_++;
        const std::function<void(int)>* job = job_;
        lock.unlock();
        (*job)(part);
        lock.lock();
    }
    // Every part is claimed by now, but helpers may still be running theirs: of 4 parts, 1 and 3
    // may be out after the owner ran 2.
    done_.wait(lock, [this] { return running_ == 0; });
    job_ = nullptr;
    next_ = parts_ = 0;
}

void WorkerPool::run(const std::function<void(int)>& job, int parts) {
    start(job, parts);
    job(0);
    wait();
}

void WorkerPool::serve() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || next_ < parts_; });
        if (stop_) return;
        const int part = next_++;
        const std::function<void(int)>* job = job_;
        // Counted under the same lock as the claim, so wait() cannot find all parts claimed and
        // running_ at 0 while this one has yet to run.
        ++running_;
        lock.unlock();
        (*job)(part);
        lock.lock();
        if (--running_ == 0) done_.notify_one();
    }
}

}  // namespace gridtint

// SPDX-License-Identifier: GPL-3.0-or-later
// Helper threads that run the parts of one job at a time beside the thread
// that owns the pool. Parts are claimed, not assigned: whichever thread is
// free takes the next one, and the owner takes what is left when it comes
// to wait, so a helper the system does not schedule in time costs the owner
// nothing but the wake-up call. It knows nothing of what the parts do; it
// does not split work nor decide whether threads are worth it.
//
// Threads: the pool is made, used and destroyed by one thread, the owner;
// only the owner calls start, wait and run. Between start (or run) and the
// return of wait (or run) the parts run on any of the threads, and the
// owner must not touch what they write; what they wrote is the owner's to
// read once wait or run returned, and what the owner wrote before start is
// theirs to read (the pool's mutex orders both).
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gridtint {

class WorkerPool {
public:
    // Starts up to `helpers` threads; one that cannot be started only makes
    // the pool smaller (size() says how large it became).
    explicit WorkerPool(int helpers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The helpers and the owner.
    int size() const { return static_cast<int>(threads_.size()) + 1; }

    // Offers job(1..parts-1) to the helpers and returns at once; part 0 is
    // the owner's, to run when it likes. wait() runs the parts nobody took
    // yet and returns when every part is done. job must live until then.
    // Only one job is out at a time.
    void start(const std::function<void(int)>& job, int parts);
    void wait();
    // job(0) on the owner while the helpers take the rest; returns when all ran.
    void run(const std::function<void(int)>& job, int parts);

private:
    void serve();

    std::mutex m_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    // All guarded by m_: the job out, its next unclaimed part and its part
    // count, and how many parts run on the helpers now.
    const std::function<void(int)>* job_ = nullptr;
    int next_ = 0;
    int parts_ = 0;
    int running_ = 0;
    bool stop_ = false;
};

}  // namespace gridtint

// A UI dispatcher whose queue the test pumps on its own thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "toolkit/Dispatcher.h"

namespace toolkit::headless {

class HeadlessDispatcher : public Dispatcher {
public:
    void Post(std::function<void()> work) override;

    // Runs the oldest posted work; false when there was none.
    bool RunOne();
    // Runs work until the queue is empty, including work posted meanwhile;
    // how many ran.
    std::size_t RunPending();
    // Waits up to the timeout for work (posted by another thread) and runs
    // it; false when none came.
    bool WaitAndRunOne(std::chrono::milliseconds timeout);
    std::size_t Pending() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
};

}  // namespace toolkit::headless

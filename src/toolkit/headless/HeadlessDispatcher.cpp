#include "toolkit/headless/HeadlessDispatcher.h"

namespace toolkit::headless {

void HeadlessDispatcher::Post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    posted_.notify_all();
}

bool HeadlessDispatcher::RunOne() {
    std::function<void()> work;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return false;
        work = std::move(queue_.front());
        queue_.pop_front();
    }
    work();
    return true;
}

std::size_t HeadlessDispatcher::RunPending() {
    std::size_t ran = 0;
    while (RunOne()) ++ran;
    return ran;
}

bool HeadlessDispatcher::WaitAndRunOne(std::chrono::milliseconds timeout) {
    {
        std::unique_lock lock(mutex_);
        if (!posted_.wait_for(lock, timeout, [&] { return !queue_.empty(); })) return false;
    }
    return RunOne();
}

std::size_t HeadlessDispatcher::Pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace toolkit::headless

#include "redis/ClientWork.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace redis {

namespace detail {

struct ClientThreadEntry {
    std::mutex joining;              // held while the thread is made or joined
    std::thread thread;              // guarded by joining
    std::atomic<bool> ended{false};  // its body has returned: joining it takes no time
};

}  // namespace detail

namespace {

using detail::ClientThreadEntry;

struct Registry {
    std::mutex mutex;
    std::stop_source stop;                                    // a fresh one once a stop is over; guarded
    std::vector<std::shared_ptr<ClientThreadEntry>> threads;  // not joined yet; guarded
};

// Never destroyed: a thread of the client may still end after the statics have gone.
Registry& TheRegistry() {
    static Registry& registry = *new Registry;
    return registry;
}

// The entry of the client thread this is, if it is one; a thread cannot join itself.
thread_local const ClientThreadEntry* currentThread = nullptr;

void Forget(const std::shared_ptr<ClientThreadEntry>& entry) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::erase(registry.threads, entry);
}

void JoinEntry(const std::shared_ptr<ClientThreadEntry>& entry) noexcept {
    if (entry.get() == currentThread) return;
    {
        std::lock_guard joining(entry->joining);
        if (entry->thread.joinable()) entry->thread.join();
    }
    Forget(entry);
}

// Every thread started here is joined some time: those already ended when the next one starts.
void JoinEnded() {
    std::vector<std::shared_ptr<ClientThreadEntry>> ended;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        for (const auto& entry : registry.threads)
            if (entry->ended) ended.push_back(entry);
    }
    for (const auto& entry : ended) JoinEntry(entry);
}

}  // namespace

ClientThread::ClientThread(std::function<void()> body) {
    JoinEnded();
    auto entry = std::make_shared<ClientThreadEntry>();
    // Counted before it runs, so that a stop under way waits for it as well;
    // nobody joins it before its std::thread is in place.
    std::lock_guard joining(entry->joining);
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        registry.threads.push_back(entry);
    }
    try {
        entry->thread = std::thread([body = std::move(body), self = entry.get()]() mutable {
            currentThread = self;
            try {
                body();
            } catch (...) {
                // The body's own failure ends the thread, never the process.
            }
            // What the body holds goes on this thread, before it counts as ended.
            body = nullptr;
            self->ended = true;
        });
    } catch (...) {
        Forget(entry);
        throw;
    }
    entry_ = std::move(entry);
}

void ClientThread::Join() noexcept {
    if (entry_) JoinEntry(entry_);
}

std::stop_token ClientStopToken() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.stop.get_token();
}

bool PauseUnlessStopped(Clock::time_point until) {
    const std::stop_token stop = ClientStopToken();
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    woken.wait_until(lock, stop, until, [] { return false; });
    return !stop.stop_requested();
}

void StopAllClientWork() noexcept {
    Registry& registry = TheRegistry();
    std::stop_source stop;
    {
        std::lock_guard lock(registry.mutex);
        stop = registry.stop;
    }
    // The stop's callbacks (streams shut down, waits woken) run here, outside the registry's lock.
    stop.request_stop();
    // Threads started meanwhile see the stop too: wait until none is left.
    for (;;) {
        std::vector<std::shared_ptr<ClientThreadEntry>> running;
        {
            std::lock_guard lock(registry.mutex);
            for (const auto& entry : registry.threads)
                if (entry.get() != currentThread) running.push_back(entry);
            if (running.empty()) {
                registry.stop = std::stop_source();
                return;
            }
        }
        for (const auto& entry : running) JoinEntry(entry);
    }
}

std::size_t RunningClientThreads() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.threads.size();
}

}  // namespace redis

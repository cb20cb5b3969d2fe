#include "browser/KeyOrdering.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

namespace browser {

// What an ordering's thread and its owner share. The thread holds it too, so
// that it outlives an owner that lets go without waiting (on the thread itself).
struct KeyOrdering::Work {
    Work(const platform::Culture& culture, unsigned threads, std::size_t ahead)
        : order(culture, threads), aheadBytes(ahead) {}

    KeyOrder order;  // the thread's alone once it runs
    const std::size_t aheadBytes;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string_view> names;                    // added, not yet taken; guarded
    std::optional<GatheredKeys> keys;                       // given by Finish; guarded
    std::optional<redis::AsyncSource<OrderedKeys>> result;  // given by Finish; guarded
    bool stopping = false;                                  // guarded

    std::mutex threadMutex;
    std::thread thread;    // guarded by threadMutex
    bool started = false;  // guarded by threadMutex

    void Start(const std::shared_ptr<Work>& self);
    void Stop() noexcept;

private:
    void Run();
    void MakeSortKeysUntilFinished();
};

namespace {

// The orderings whose threads may be running, for StopAll.
struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<KeyOrdering::Work>> works;
};

Registry& Orderings() {
    static Registry registry;
    return registry;
}

}  // namespace

void KeyOrdering::Work::Start(const std::shared_ptr<Work>& self) {
    {
        Registry& registry = Orderings();
        const std::lock_guard lock(registry.mutex);
        std::erase_if(registry.works, [](const auto& work) { return work.expired(); });
        registry.works.push_back(self);
    }
    const std::lock_guard lock(threadMutex);
    thread = std::thread([self] { self->Run(); });
    started = true;
}

void KeyOrdering::Work::Stop() noexcept {
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    order.Stop();
    changed.notify_all();
    const std::lock_guard lock(threadMutex);
    if (!thread.joinable()) return;
    // An owner that lets go inside the completion does so on the thread itself.
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
    } else {
        thread.join();
    }
}

void KeyOrdering::Work::MakeSortKeysUntilFinished() {
    for (;;) {
        std::vector<std::string_view> taken;
        {
            std::unique_lock lock(mutex);
            // Past what may be made ahead, the rest waits for Finish.
            changed.wait(lock,
                         [&] { return stopping || keys || (!names.empty() && order.SortKeyBytes() < aheadBytes); });
            if (stopping || names.empty()) return;
            taken.swap(names);
        }
        // Every key that came meanwhile at once: keys that come faster than
        // one thread makes their sort keys share the threads.
        order.Add(taken);
    }
}

void KeyOrdering::Work::Run() {
    std::exception_ptr failure;
    try {
        MakeSortKeysUntilFinished();
    } catch (...) {
        failure = std::current_exception();
    }
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return stopping || keys; });
    if (!keys) return;  // stopped before Finish, which now fails at once
    GatheredKeys given = std::move(*keys);
    redis::AsyncSource<OrderedKeys> source = std::move(*result);
    names.clear();
    // The awaiting run resumes, to end: it finds that its panel has gone.
    if (stopping) failure = std::make_exception_ptr(OrderingStopped("the key order was stopped"));
    lock.unlock();
    if (!failure) {
        try {
            source.SetValue(order.Ordered(std::move(given)));
            return;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    source.SetError(failure);
}

KeyOrdering::KeyOrdering(const platform::Culture& culture, unsigned threads, std::size_t aheadBytes)
    : work_(std::make_shared<Work>(culture, threads, aheadBytes)) {}

KeyOrdering::~KeyOrdering() { work_->Stop(); }

void KeyOrdering::Add(const EnumeratedKeys& keys) {
    if (keys.Count() == added_) return;
    {
        const std::lock_guard lock(work_->mutex);
        if (work_->keys) throw std::logic_error("keys added to a finished ordering");
        for (; added_ < keys.Count(); ++added_) work_->names.emplace_back(keys[added_]);
    }
    work_->changed.notify_one();
    bool started = false;
    {
        const std::lock_guard lock(work_->threadMutex);
        started = work_->started;
    }
    if (!started) work_->Start(work_);
}

redis::Async<OrderedKeys> KeyOrdering::Finish(EnumeratedKeys keys, redis::Executor executor) {
    if (keys.Count() != added_) throw std::logic_error("an ordering finished with keys it was not given");
    bool started = false;
    {
        const std::lock_guard lock(work_->threadMutex);
        started = work_->started;
    }
    redis::AsyncSource<OrderedKeys> source(std::move(executor));
    redis::Async<OrderedKeys> ordered(source);
    {
        const std::lock_guard lock(work_->mutex);
        if (work_->keys) throw std::logic_error("an ordering finished twice");
        if (work_->stopping)
            return redis::FailedAsync<OrderedKeys>(
                std::make_exception_ptr(OrderingStopped("the key order was stopped")));
        // Without a key there is nothing to order.
        if (!started) return redis::ReadyAsync(work_->order.Ordered(std::move(keys).Take()));
        work_->keys = std::move(keys).Take();
        work_->result.emplace(std::move(source));
    }
    work_->changed.notify_one();
    return ordered;
}

void KeyOrdering::StopAll() noexcept {
    std::vector<std::shared_ptr<Work>> live;
    {
        Registry& registry = Orderings();
        const std::lock_guard lock(registry.mutex);
        for (const auto& work : std::exchange(registry.works, {}))
            if (auto held = work.lock()) live.push_back(std::move(held));
    }
    for (const auto& work : live) work->Stop();
}

}  // namespace browser

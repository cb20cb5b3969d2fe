// The result of an asynchronous request: completed on a client thread, awaited
// by a coroutine, which resumes through the executor its caller supplied (the
// UI dispatcher in the plug-in). A result that is already complete when it is
// awaited does not suspend.
#pragma once

#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace redis {

// Runs a continuation somewhere (another thread's queue, or inline).
using Executor = std::function<void(std::function<void()>)>;

// Runs the continuation at once, on whichever thread completes the request
// (a client thread): such a continuation must not wait synchronously on the
// same session, whose replies that very thread delivers. For tests and tools
// that wait with Get(); the plug-in passes its UI dispatcher.
inline Executor InlineExecutor() {
    return [](std::function<void()> f) { f(); };
}

namespace detail {

template <class T>
struct AsyncState {
    std::mutex mutex;
    std::condition_variable completed;
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    std::coroutine_handle<> waiter;
    Executor executor;
};

}  // namespace detail

// The completing side, held by the client.
template <class T>
class AsyncSource {
public:
    explicit AsyncSource(Executor executor) : state_(std::make_shared<detail::AsyncState<T>>()) {
        state_->executor = std::move(executor);
    }

    // The first completion wins; later ones are ignored. Both return whether
    // this call completed the request.
    bool SetValue(T value) {
        return Finish([&](auto& s) { s.value.emplace(std::move(value)); });
    }
    bool SetError(std::exception_ptr error) {
        return Finish([&](auto& s) { s.error = std::move(error); });
    }
    bool Done() const {
        std::lock_guard lock(state_->mutex);
        return state_->done;
    }

    std::shared_ptr<detail::AsyncState<T>> State() const { return state_; }

private:
    template <class Store>
    bool Finish(Store store) {
        std::coroutine_handle<> waiter;
        Executor executor;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->done) return false;
            store(*state_);
            state_->done = true;
            waiter = std::exchange(state_->waiter, nullptr);
            executor = state_->executor;
        }
        state_->completed.notify_all();
        if (waiter) executor([waiter] { waiter.resume(); });
        return true;
    }

    std::shared_ptr<detail::AsyncState<T>> state_;
};

// The awaiting side, handed to the caller.
template <class T>
class Async {
public:
    explicit Async(const AsyncSource<T>& source) : state_(source.State()) {}

    bool await_ready() const {
        std::lock_guard lock(state_->mutex);
        return state_->done;
    }
    // Returns false (resume at once) when the result arrived in the meantime.
    bool await_suspend(std::coroutine_handle<> waiter) {
        std::lock_guard lock(state_->mutex);
        if (state_->done) return false;
        state_->waiter = waiter;
        return true;
    }
    T await_resume() { return Take(); }

    // Blocks the calling thread until the result is there (tests, benchmarks,
    // tools); never use it on a thread that the executor needs.
    T Get() {
        {
            std::unique_lock lock(state_->mutex);
            state_->completed.wait(lock, [&] { return state_->done; });
        }
        return Take();
    }

    bool IsReady() const { return await_ready(); }

private:
    T Take() {
        std::lock_guard lock(state_->mutex);
        if (state_->error) std::rethrow_exception(state_->error);
        return std::move(*state_->value);
    }

    std::shared_ptr<detail::AsyncState<T>> state_;
};

}  // namespace redis

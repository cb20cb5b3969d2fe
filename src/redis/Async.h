// The result of an asynchronous request: completed on a client thread, awaited
// by a coroutine, which resumes through the executor its caller supplied (the
// UI dispatcher in the plug-in). A result that is already complete when it is
// awaited does not suspend.
//
// The hand-off is a few atomic operations: no mutex, condition variable or
// system object is made per request. Tests and tools that wait on a thread
// (Get, WaitUntil) park on an atomic counter.
#pragma once

#include <atomic>
#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <semaphore>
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
    enum Stage : int { pending, awaited, done };

    std::atomic<bool> claimed{false};  // the first completion wins
    std::atomic<int> stage{pending};
    std::atomic<bool> blockingWaiter{false};
    std::binary_semaphore settled{0};  // released for a blocking waiter only
    std::optional<T> value;
    std::exception_ptr error;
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
    bool Done() const { return state_->stage.load(std::memory_order_acquire) == detail::AsyncState<T>::done; }

    std::shared_ptr<detail::AsyncState<T>> State() const { return state_; }

private:
    template <class Store>
    bool Finish(Store store) {
        auto& s = *state_;
        if (s.claimed.exchange(true, std::memory_order_acq_rel)) return false;
        store(s);
        const int before = s.stage.exchange(detail::AsyncState<T>::done);
        if (s.blockingWaiter.load()) s.settled.release();
        if (before == detail::AsyncState<T>::awaited) {
            const std::coroutine_handle<> waiter = std::exchange(s.waiter, nullptr);
            s.executor([waiter] { waiter.resume(); });
        }
        return true;
    }

    std::shared_ptr<detail::AsyncState<T>> state_;
};

// The awaiting side, handed to the caller.
template <class T>
class Async {
public:
    explicit Async(const AsyncSource<T>& source) : state_(source.State()) {}

    bool await_ready() const { return IsReady(); }
    // Returns false (resume at once) when the result arrived in the meantime.
    bool await_suspend(std::coroutine_handle<> waiter) {
        state_->waiter = waiter;
        int expected = detail::AsyncState<T>::pending;
        return state_->stage.compare_exchange_strong(expected, detail::AsyncState<T>::awaited,
                                                     std::memory_order_acq_rel);
    }
    T await_resume() { return Take(); }

    // Blocks the calling thread until the result is there (tests, benchmarks,
    // tools); never use it on a thread that the executor needs.
    T Get() {
        if (!ParkUntil(std::chrono::steady_clock::time_point::max())) std::terminate();
        return Take();
    }
    // Blocks until the result is there or the deadline has passed; whether it is there.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline) { return ParkUntil(deadline); }

    bool IsReady() const { return state_->stage.load(std::memory_order_acquire) == detail::AsyncState<T>::done; }

private:
    bool ParkUntil(std::chrono::steady_clock::time_point deadline) {
        if (IsReady()) return true;
        state_->blockingWaiter.store(true);
        // The completer looks for a blocking waiter only after it marked the
        // result done, so one of the two sees the other.
        while (!IsReady()) {
            if (deadline == std::chrono::steady_clock::time_point::max()) {
                state_->settled.acquire();
            } else if (!state_->settled.try_acquire_until(deadline)) {
                return IsReady();
            }
        }
        return true;
    }

    T Take() {
        if (state_->error) std::rethrow_exception(state_->error);
        return std::move(*state_->value);
    }

    std::shared_ptr<detail::AsyncState<T>> state_;
};

// An Async that is complete from the start.
template <class T>
Async<T> ReadyAsync(T value) {
    AsyncSource<T> source(InlineExecutor());
    source.SetValue(std::move(value));
    return Async<T>(source);
}

template <class T>
Async<T> FailedAsync(std::exception_ptr error) {
    AsyncSource<T> source(InlineExecutor());
    source.SetError(std::move(error));
    return Async<T>(source);
}

}  // namespace redis

// The fire-and-forget coroutine type of event handlers: the body runs at
// once up to its first suspension and resumes wherever its awaited
// operations resume it (the UI dispatcher, for the Redis client). A failure
// that reaches the end of the body is reported, never passed on.
#pragma once

#include <coroutine>
#include <exception>

namespace toolkit {

class Task {
public:
    struct promise_type {
        Task get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
};

// Receives what escaped a task's body; must not throw.
using TaskFailureReporter = void (*)(const std::exception_ptr& failure) noexcept;

// The reporter in place; returns the one it replaces. Without one, a
// failure is shown in an error message box with its full text.
TaskFailureReporter SetTaskFailureReporter(TaskFailureReporter reporter) noexcept;

}  // namespace toolkit

// The coroutine type of event handlers, fired and forgotten: nothing awaits
// it or holds it. The body runs at once up to its first suspension and
// resumes wherever its awaited operations resume it (the UI dispatcher, for
// the Redis client). A failure that reaches the end of the body is reported,
// never passed on.
#pragma once

#include <coroutine>
#include <exception>

namespace toolkit {

class FireAndForget {
public:
    struct promise_type {
        FireAndForget get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
};

// Receives what escaped a handler's body; must not throw.
using HandlerFailureReporter = void (*)(const std::exception_ptr& failure) noexcept;

// The reporter in place; returns the one it replaces. Without one, a
// failure is shown in an error message box with its full text.
HandlerFailureReporter SetHandlerFailureReporter(HandlerFailureReporter reporter) noexcept;

}  // namespace toolkit

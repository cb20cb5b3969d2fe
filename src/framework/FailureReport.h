// The last line of defence at the editor's doorstep: a failure that reached
// an entry point, a menu command or a callback of the system (a window
// procedure, a timer, a posted continuation) is shown to the user instead of
// passing into the editor, which would end the editor's process.
#pragma once

#include <exception>
#include <type_traits>

namespace framework {

// Shows the failure's full text in an error box captioned with the plug-in's
// name; never throws. A failure that comes while such a box is open (from
// the box's own message loop) is not shown: boxes would pile up.
void ReportFailure(const std::exception_ptr& failure) noexcept;

// The same, but a failure whose text has been shown before is not shown
// again: for callbacks that the system runs over and over (a repaint, a
// timer), where one fault would otherwise bring its box back each time.
void ReportFailureOnce(const std::exception_ptr& failure) noexcept;

using FailureReporter = void (*)(const std::exception_ptr& failure) noexcept;

// The one guard of every entry point: runs work and returns its result. A
// failure that escapes it is reported, then fallback (the default handling)
// runs and gives the result instead; should that fail too, it is reported and
// a value-initialised result returned.
template <class Work, class Fallback>
auto Guarded(FailureReporter report, Work&& work, Fallback&& fallback) noexcept -> std::invoke_result_t<Work&> {
    try {
        return work();
    } catch (...) {
        report(std::current_exception());
    }
    try {
        return fallback();
    } catch (...) {
        report(std::current_exception());
    }
    if constexpr (!std::is_void_v<std::invoke_result_t<Work&>>) return {};
}

// Work without a result, with nothing to fall back on.
template <class Work>
void Guarded(FailureReporter report, Work&& work) noexcept {
    Guarded(report, work, [] {});
}

}  // namespace framework

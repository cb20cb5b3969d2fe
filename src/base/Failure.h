// The project's failure base: every error of our own has a kind name (shown to
// the user in front of its message) and may wrap the failure that caused it.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace base {

class Failure : public std::runtime_error {
public:
    // message is UTF-8.
    explicit Failure(const std::string& message, std::exception_ptr inner = nullptr)
        : std::runtime_error(message), inner_(std::move(inner)) {}

    // The kind's name as the user sees it, e.g. "ConfigurationError".
    virtual const char* KindName() const noexcept = 0;

    const std::exception_ptr& Inner() const noexcept { return inner_; }

private:
    std::exception_ptr inner_;
};

// Declares a failure kind: CORVANE_FAILURE_KIND(ConfigurationError, base::Failure).
#define CORVANE_FAILURE_KIND(Name, Base)                                 \
    class Name : public Base {                                           \
    public:                                                              \
        using BaseKind = Base;                                           \
        using BaseKind::BaseKind;                                        \
        const char* KindName() const noexcept override { return #Name; } \
    }

// The general time-out failure: a handler that catches time-outs catches every
// kind derived from it.
CORVANE_FAILURE_KIND(TimeoutError, Failure);

// The kind name of any exception: ours by their KindName, others by their type.
std::string KindNameOf(const std::exception& error);

// The failure's full text (UTF-8): its kind name; ": " and the message when the
// message is not empty; for a wrapped failure " ---> " and its full text,
// closed by CR LF and an end line.
std::string FullText(const std::exception& error);
std::string FullText(const std::exception_ptr& error);

}  // namespace base

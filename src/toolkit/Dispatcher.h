// The user-interface thread's work queue: any thread posts, the UI thread
// runs the posted work in order. Asynchronous completions resume awaiting
// handlers through it.
#pragma once

#include <functional>

#include "platform/Service.h"

namespace toolkit {

// Runs a continuation somewhere: the shape the Redis client takes for its
// completions.
using Executor = std::function<void(std::function<void()>)>;

class Dispatcher {
public:
    virtual ~Dispatcher() = default;
    // Safe from any thread; the work runs later on the UI thread.
    virtual void Post(std::function<void()> work) = 0;
};

inline Dispatcher& UiDispatcher() { return platform::Service<Dispatcher>::Get(); }

// An executor that posts to the installed UI dispatcher.
inline Executor UiExecutor() {
    Dispatcher* dispatcher = &UiDispatcher();
    return [dispatcher](std::function<void()> work) { dispatcher->Post(std::move(work)); };
}

}  // namespace toolkit

// The client's work off its callers' threads, process-wide. Every thread the
// client starts is a ClientThread, and every wait of the client observes one
// stop, so that StopAllClientWork can end it all at once and return once none
// of the client's threads runs any more: the plug-in calls it before its code
// leaves the process.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>

#include "redis/Transport.h"

namespace redis {

namespace detail {
struct ClientThreadEntry;
}

// A thread of the client: counted from its start until it has been joined,
// by its owner or, once it has ended, by the next start or the stop.
class ClientThread {
public:
    ClientThread() = default;
    // Starts body on a new thread; a failure escaping body ends only the thread.
    explicit ClientThread(std::function<void()> body);
    ClientThread(ClientThread&&) noexcept = default;
    ClientThread& operator=(ClientThread&&) noexcept = default;
    // Lets go of the thread: it runs on and is joined once it has ended.
    ~ClientThread() = default;

    bool Started() const noexcept { return entry_ != nullptr; }
    // Returns once the thread has ended. On the thread itself it returns at
    // once (the last owner may let go there); the thread is joined later.
    void Join() noexcept;

private:
    std::shared_ptr<detail::ClientThreadEntry> entry_;
};

// The stop of the client's work under way: the transports and waits of the
// client end when it is requested.
std::stop_token ClientStopToken();

// Waits until the time or the stop, whichever comes first; false on the stop.
bool PauseUnlessStopped(Clock::time_point until);

// Ends every piece of the client's work under way at once (every stream shuts
// down, every wait wakes, sessions end without QUIT) and returns once none of
// the client's threads runs any more. Work started afterwards runs as usual.
// Never on a client thread.
void StopAllClientWork() noexcept;

// The client's threads that have not been joined yet.
std::size_t RunningClientThreads();

}  // namespace redis

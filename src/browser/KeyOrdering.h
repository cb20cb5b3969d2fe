// The listing's order made off the UI thread while the pages come in: the sort
// keys of each page as soon as it is added, the order itself once the last
// page is in, the result awaited like a reply of the server.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "browser/EnumeratedKeys.h"
#include "browser/KeyOrder.h"
#include "platform/Culture.h"
#include "redis/Async.h"

namespace browser {

class KeyOrdering {
public:
    // What sort keys may be made before Finish: past it the rest wait for
    // Finish, so that a scan that never ends holds little more than its keys.
    static constexpr std::size_t kAheadBytes = std::size_t{128} * 1024 * 1024;

    // Orders by the culture as it is now, on up to `threads` threads.
    KeyOrdering(const platform::Culture& culture, unsigned threads, std::size_t aheadBytes = kAheadBytes);
    // Stops the work under way and waits for its threads.
    ~KeyOrdering();
    KeyOrdering(const KeyOrdering&) = delete;
    KeyOrdering& operator=(const KeyOrdering&) = delete;

    // The keys gathered since the last call follow those before; the keys
    // must stay where they are until Finish.
    void Add(const EnumeratedKeys& keys);
    // Every key gathered, in key order as InKeyOrder gives it, completed
    // through the executor. Once only.
    redis::Async<OrderedKeys> Finish(EnumeratedKeys keys, redis::Executor executor);

    // Stops every ordering under way and waits until none of their threads
    // runs any more: the plug-in is going away. An ordering already finished
    // completes with OrderingStopped; a later Finish fails with it at once.
    static void StopAll() noexcept;

    struct Work;

private:
    std::shared_ptr<Work> work_;
    std::size_t added_ = 0;  // keys handed to the work
};

}  // namespace browser

// The listing's order made off the UI thread while the pages come in: the sort
// keys of each page as soon as it is added, the order itself once the last
// page is in, the result awaited like a reply of the server.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "browser/KeyOrder.h"
#include "platform/Culture.h"
#include "redis/Async.h"
#include "redis/ServerSession.h"

namespace browser {

class KeyOrdering {
public:
    // Orders by the culture as it is now, on up to `threads` threads.
    KeyOrdering(const platform::Culture& culture, unsigned threads);
    // Stops the work under way and waits for its threads.
    ~KeyOrdering();
    KeyOrdering(const KeyOrdering&) = delete;
    KeyOrdering& operator=(const KeyOrdering&) = delete;

    // The page's keys follow those added before; the page is kept until
    // their sort keys are made.
    void Add(const redis::KeyPage& page);
    // The keys of every page added, given as strings in the order added (the
    // listing's EnumeratedKeys), in key order as InKeyOrder gives it,
    // completed through the executor. Once only.
    redis::Async<OrderedKeys> Finish(std::vector<std::string> keys, redis::Executor executor);

    // Stops every ordering under way and waits until none of their threads
    // runs any more: the plug-in is going away. An ordering already finished
    // completes with OrderingStopped; a later Finish fails with it at once.
    static void StopAll() noexcept;

    struct Work;

private:
    std::shared_ptr<Work> work_;
};

}  // namespace browser

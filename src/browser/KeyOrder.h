// The order of the listing: keys by their texts under the culture's linguistic
// comparison, those whose texts compare equal in the order they came.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Failure.h"
#include "platform/Culture.h"
#include "toolkit/SortKeys.h"

namespace browser {

// An order was stopped before it was done: the plug-in is going away.
CORVANE_FAILURE_KIND(OrderingStopped, base::Failure);

// Drops the keys without text (the empty name) and orders the rest by
// KeyText; each key's sort key is computed once, all into one buffer, on
// several threads.
std::vector<std::string> InKeyOrder(std::vector<std::string> keys, const platform::Culture& culture);

// The sort keys of a listing's keys, made as the keys come in, and the order
// they give. Its sort keys come from makers of the culture as it was when
// the order was made, one for each thread that makes them at once. One
// thread at a time uses an order (it runs threads of its own meanwhile);
// any thread may stop it.
class KeyOrder {
public:
    KeyOrder(const platform::Culture& culture, unsigned threads);

    // The sort keys of the next names, those without text left out; many names
    // share the threads. Throws the culture's failure to make one, and
    // OrderingStopped once stopped.
    void Add(std::span<const std::string_view> names);
    // Makes Add stop before its next sort key.
    void Stop() noexcept { stopped_ = true; }
    // Names added so far.
    std::size_t Count() const noexcept { return added_; }
    // The names added, given as strings in the order they were added, moved
    // into their order; those without text dropped.
    std::vector<std::string> Ordered(std::vector<std::string> keys) const;

private:
    unsigned threads_;
    std::vector<std::unique_ptr<platform::SortKeyMaker>> makers_;  // one per thread
    toolkit::SortKeys sortKeys_;
    std::vector<std::uint32_t> kept_;  // the name of each sort key, by its number among the names added
    std::size_t added_ = 0;
    std::atomic<bool> stopped_{false};
};

}  // namespace browser

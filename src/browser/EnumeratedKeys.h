// The keys of one listing's enumeration, gathered page by page before they are
// ordered, and the bound on what one listing may hold: a server that never
// ends its scan (every page naming a next cursor) must not exhaust the editor.
#pragma once

#include <cstddef>
#include <string>

#include "base/Failure.h"
#include "browser/KeyOrder.h"
#include "redis/ServerSession.h"

namespace browser {

// The enumeration went past the bound before the server ended its scan.
CORVANE_FAILURE_KIND(ListingLimitError, base::Failure);

class EnumeratedKeys {
public:
    // What one listing may hold of its keys, counted as each key's bytes plus
    // the bookkeeping of one string each: 512 MiB, some ten million keys of
    // twenty bytes, ten times the largest listing the panel is made for.
    static constexpr std::size_t kMaxHeldBytes = std::size_t{512} * 1024 * 1024;
    static constexpr std::size_t kBookkeepingPerKey = sizeof(std::string);

    // Takes the page's keys; throws ListingLimitError once they pass the bound.
    void Add(const redis::KeyPage& page);
    std::size_t HeldBytes() const noexcept { return heldBytes_; }
    std::size_t Count() const noexcept { return keys_.size(); }
    // A key stays where it is as more come: the order reads it meanwhile.
    const std::string& operator[](std::size_t i) const { return keys_[i]; }
    // The keys in the order the pages brought them, still where they were.
    GatheredKeys Take() && { return std::move(keys_); }

private:
    GatheredKeys keys_;
    std::size_t heldBytes_ = 0;
};

}  // namespace browser

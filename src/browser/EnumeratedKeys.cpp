#include "browser/EnumeratedKeys.h"

namespace browser {

void EnumeratedKeys::Add(const redis::KeyPage& page) {
    for (const std::string_view key : page) {
        heldBytes_ += key.size() + kBookkeepingPerKey;
        // The keys go with this object, once the order that may be reading
        // them has stopped.
        if (heldBytes_ > kMaxHeldBytes) {
            const std::size_t count = keys_.size();
            throw ListingLimitError("The server sent more keys than one listing can hold (" +
                                    std::to_string(kMaxHeldBytes / (1024 * 1024)) + " MiB, " + std::to_string(count) +
                                    " keys) without ending its scan; the listing stopped before listing any of them.");
        }
        keys_.emplace_back(key);
    }
}

}  // namespace browser

#include "browser/KeyOrder.h"

#include <algorithm>
#include <cstddef>

#include "browser/KeyText.h"

namespace browser {

std::vector<std::string> InKeyOrder(std::vector<std::string> keys, const platform::Culture& culture) {
    struct Entry {
        std::string sortKey;
        std::size_t index;
    };
    std::vector<Entry> entries;
    entries.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (HasKeyText(keys[i])) entries.push_back({culture.SortKey(KeyText(keys[i])), i});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.sortKey < b.sortKey; });
    std::vector<std::string> ordered;
    ordered.reserve(entries.size());
    for (const Entry& entry : entries) ordered.push_back(std::move(keys[entry.index]));
    return ordered;
}

}  // namespace browser

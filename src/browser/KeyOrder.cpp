#include "browser/KeyOrder.h"

#include <cstddef>

#include "browser/KeyText.h"
#include "toolkit/SortKeys.h"

namespace browser {

std::vector<std::string> InKeyOrder(std::vector<std::string> keys, const platform::Culture& culture) {
    toolkit::SortKeys sortKeys;
    // A short key's sort key takes a few bytes per character.
    sortKeys.Reserve(keys.size(), keys.size() * 32);
    std::vector<std::size_t> kept;  // the key of each sort key
    kept.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!HasKeyText(keys[i])) continue;
        culture.AppendSortKey(KeyText(keys[i]), sortKeys.Buffer());
        sortKeys.EndKey();
        kept.push_back(i);
    }
    std::vector<std::string> ordered;
    ordered.reserve(kept.size());
    for (const std::size_t item : sortKeys.Order()) ordered.push_back(std::move(keys[kept[item]]));
    return ordered;
}

}  // namespace browser

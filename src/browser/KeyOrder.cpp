#include "browser/KeyOrder.h"

#include <cstddef>

#include "browser/KeyText.h"
#include "toolkit/SortKeys.h"

namespace browser {
namespace {

// Asks for memory that is about to be read: the order visits the keys at random.
void Prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

}  // namespace

std::vector<std::string> InKeyOrder(std::vector<std::string> keys, const platform::Culture& culture) {
    toolkit::SortKeys sortKeys;
    // A short name's sort key takes a few bytes per character.
    sortKeys.Reserve(keys.size(), keys.size() * 32);
    std::vector<std::size_t> kept;  // the key of each sort key
    kept.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!HasKeyText(keys[i])) continue;
        culture.AppendSortKey(KeyText(keys[i]), sortKeys.Buffer());
        sortKeys.EndKey();
        kept.push_back(i);
    }
    std::vector<std::size_t> order = sortKeys.Order();
    for (std::size_t& item : order) item = kept[item];
    std::vector<std::string> ordered;
    ordered.reserve(order.size());
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i + kAhead < order.size()) Prefetch(&keys[order[i + kAhead]]);
        ordered.push_back(std::move(keys[order[i]]));
    }
    return ordered;
}

}  // namespace browser

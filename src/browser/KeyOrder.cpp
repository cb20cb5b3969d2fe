#include "browser/KeyOrder.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "browser/KeyText.h"
#include "toolkit/Parallel.h"

namespace browser {
namespace {

// Fewer names than this are handled on one thread: starting threads would
// cost more than they save.
constexpr std::size_t kSharedFrom = 8192;

// Asks for memory that is about to be read: the order visits the keys at random.
void Prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// The sort keys of the names, the first of them numbered `first`, onto the end of sortKeys.
void MakeSortKeys(std::span<const std::string_view> names, std::size_t first, const platform::SortKeyMaker& maker,
                  const std::atomic<bool>& stopped, toolkit::SortKeys& sortKeys, std::vector<std::uint32_t>& kept) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (stopped.load(std::memory_order_relaxed)) throw OrderingStopped("the key order was stopped");
        if (!HasKeyText(names[i])) continue;
        maker.AppendSortKey(KeyText(names[i]), sortKeys.Buffer());
        sortKeys.EndKey();
        kept.push_back(static_cast<std::uint32_t>(first + i));
    }
}

}  // namespace

KeyOrder::KeyOrder(const platform::Culture& culture, unsigned threads) : threads_(std::max(1u, threads)) {
    for (unsigned i = 0; i < threads_; ++i) makers_.push_back(culture.NewSortKeyMaker());
}

void KeyOrder::Add(std::span<const std::string_view> names) {
    if (names.size() > UINT32_MAX - added_) throw std::length_error("too many keys to order");
    if (threads_ == 1 || names.size() < kSharedFrom) {
        MakeSortKeys(names, added_, *makers_[0], stopped_, sortKeys_, kept_);
    } else {
        // Each thread makes the keys of one slice with its own maker; the
        // slices are then put one after the other.
        struct Slice {
            toolkit::SortKeys sortKeys;
            std::vector<std::uint32_t> kept;
        };
        std::vector<Slice> slices(threads_);
        const auto begin = [&](std::size_t slice) { return slice * names.size() / threads_; };
        toolkit::ForEachPart(threads_, threads_, [&](std::size_t slice) {
            const auto mine = names.subspan(begin(slice), begin(slice + 1) - begin(slice));
            slices[slice].kept.reserve(mine.size());
            MakeSortKeys(mine, added_ + begin(slice), *makers_[slice], stopped_, slices[slice].sortKeys,
                         slices[slice].kept);
        });
        for (const Slice& slice : slices) {
            sortKeys_.Append(slice.sortKeys);
            kept_.insert(kept_.end(), slice.kept.begin(), slice.kept.end());
        }
    }
    added_ += names.size();
}

OrderedKeys KeyOrder::Ordered(GatheredKeys keys) const {
    if (keys.size() != added_) throw std::logic_error("the keys given are not the keys ordered");
    const std::vector<std::size_t> sorted = sortKeys_.Order(false, threads_);
    std::vector<std::uint32_t> order(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) order[i] = kept_[sorted[i]];
    return OrderedKeys(std::move(keys), std::move(order));
}

std::vector<std::string> OrderedKeys::Take() && {
    std::vector<std::string> ordered;
    ordered.reserve(order_.size());
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < order_.size(); ++i) {
        if (i + kAhead < order_.size()) Prefetch(&keys_[order_[i + kAhead]]);
        ordered.push_back(std::move(keys_[order_[i]]));
    }
    *this = OrderedKeys();
    return ordered;
}

std::vector<std::string> InKeyOrder(std::vector<std::string> keys, const platform::Culture& culture) {
    KeyOrder order(culture, toolkit::WorkerThreads());
    const std::vector<std::string_view> names(keys.begin(), keys.end());
    order.Add(names);
    return order.Ordered(GatheredKeys(std::make_move_iterator(keys.begin()), std::make_move_iterator(keys.end())))
        .Take();
}

}  // namespace browser

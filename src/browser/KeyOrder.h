// The order of the listing: keys by their texts under the culture's linguistic
// comparison, those whose texts compare equal in the order they came.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Failure.h"
#include "platform/Culture.h"
#include "toolkit/SortKeys.h"

namespace browser {

// An order was stopped before it was done: the plug-in is going away.
CORVANE_FAILURE_KIND(OrderingStopped, base::Failure);

// A listing's keys as they were gathered, in the order they came. Each stays
// at its place as more are added, so that the order reads them meanwhile.
using GatheredKeys = std::deque<std::string>;

// Keys in their order, left where they were gathered: the listing takes them
// one at a time, so moving them all into place would only delay the first.
class OrderedKeys {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string*;
        using reference = const std::string&;
        Iterator() = default;
        Iterator(const OrderedKeys* keys, std::size_t at) : keys_(keys), at_(at) {}
        const std::string& operator*() const { return (*keys_)[at_]; }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++at_;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) noexcept { return a.at_ == b.at_; }

    private:
        const OrderedKeys* keys_ = nullptr;
        std::size_t at_ = 0;
    };

    OrderedKeys() = default;
    // keys[order[0]] comes first, and so on; keys not in the order are dropped.
    OrderedKeys(GatheredKeys keys, std::vector<std::uint32_t> order)
        : keys_(std::move(keys)), order_(std::move(order)) {}

    std::size_t size() const noexcept { return order_.size(); }
    bool empty() const noexcept { return order_.empty(); }
    const std::string& operator[](std::size_t i) const { return keys_[order_[i]]; }
    Iterator begin() const noexcept { return Iterator(this, 0); }
    Iterator end() const noexcept { return Iterator(this, order_.size()); }
    // The keys moved out into one vector, in their order.
    std::vector<std::string> Take() &&;

private:
    GatheredKeys keys_;
    std::vector<std::uint32_t> order_;
};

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
    // Names added so far, and the bytes of their sort keys.
    std::size_t Count() const noexcept { return added_; }
    std::size_t SortKeyBytes() const noexcept { return sortKeys_.Bytes(); }
    // The names added, given as strings in the order they were added, in
    // their order; those without text dropped.
    OrderedKeys Ordered(GatheredKeys keys) const;

private:
    unsigned threads_;
    std::vector<std::unique_ptr<platform::SortKeyMaker>> makers_;  // one per thread
    toolkit::SortKeys sortKeys_;
    std::vector<std::uint32_t> kept_;  // the name of each sort key, by its number among the names added
    std::size_t added_ = 0;
    std::atomic<bool> stopped_{false};
};

}  // namespace browser

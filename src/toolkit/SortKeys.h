// The sort keys of many items in one buffer, and the stable order they give.
// A sort key is a byte string whose plain byte order (bytes unsigned, a
// prefix first) is the order wanted, such as a culture's sort key of a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

class SortKeys {
public:
    void Reserve(std::size_t items, std::size_t bytes);
    // The next item's key goes onto the end of Buffer(); EndKey closes it.
    std::string& Buffer() { return bytes_; }
    void EndKey() { ends_.push_back(bytes_.size()); }
    void Add(std::string_view key) {
        bytes_.append(key);
        EndKey();
    }
    // The keys of other after these, as items of their own.
    void Append(const SortKeys& other);
    std::size_t Count() const { return ends_.size(); }
    std::size_t Bytes() const noexcept { return bytes_.size(); }
    std::string_view Key(std::size_t item) const;

    // The items (numbered in the order they were added) ordered by their
    // keys, ascending or descending; items with equal keys keep the order in
    // which they were added, either way. Many keys are ordered on up to
    // `threads` threads, in the same order.
    std::vector<std::size_t> Order(bool descending = false, unsigned threads = 1) const;

private:
    std::string bytes_;
    std::vector<std::size_t> ends_;  // where each item's key ends in bytes_
};

}  // namespace toolkit

#include "toolkit/SortKeys.h"

#include <algorithm>
#include <stdexcept>

namespace toolkit {
namespace {

constexpr std::size_t kWindow = 16;

// An item while it is being ordered: the next 16 bytes of its key from the
// depth reached (zero-padded, most significant first, as two words) and how
// many of its bytes are left there: 0 to 16, or more (kGoesOn). Keys whose
// windows and counts are both equal are equal so far; those that go on are
// ordered by their next window, the rest are equal.
struct Entry {
    std::uint64_t high, low;
    std::uint32_t item;
    std::uint32_t left;
    bool SameWindow(const Entry& other) const { return high == other.high && low == other.low && left == other.left; }
};

constexpr std::uint32_t kGoesOn = kWindow + 1;

// Eight bytes of the window from `from`, the first most significant; zeros past its end.
std::uint64_t Word(std::string_view window, std::size_t from) {
    std::uint64_t word = 0;
    for (std::size_t i = from; i < from + 8; ++i) {
        word = (word << 8) | (i < window.size() ? static_cast<unsigned char>(window[i]) : 0u);
    }
    return word;
}

void Load(Entry& entry, std::string_view key, std::size_t depth) {
    const std::size_t left = key.size() > depth ? key.size() - depth : 0;
    const std::string_view window = key.substr(std::min(depth, key.size()), kWindow);
    entry.high = Word(window, 0);
    entry.low = Word(window, 8);
    entry.left = left > kWindow ? kGoesOn : static_cast<std::uint32_t>(left);
}

}  // namespace

void SortKeys::Reserve(std::size_t items, std::size_t bytes) {
    ends_.reserve(items);
    bytes_.reserve(bytes);
}

std::string_view SortKeys::Key(std::size_t item) const {
    const std::size_t begin = item == 0 ? 0 : ends_[item - 1];
    return std::string_view(bytes_).substr(begin, ends_[item] - begin);
}

// A sort on each key's first window with the items as the tie-break; then,
// for each run of keys still equal that go on, the same on their next
// window, and so on. Runs are in item order when they are reloaded, so
// their keys are read front to back, and a run whose next windows are equal
// too (a long shared prefix) is found sorted and costs one pass.
std::vector<std::size_t> SortKeys::Order(bool descending) const {
    if (Count() > UINT32_MAX) throw std::length_error("too many sort keys");
    const auto n = static_cast<std::uint32_t>(Count());
    std::vector<Entry> entries(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        entries[i].item = i;
        Load(entries[i], Key(i), 0);
    }
    const auto before = [descending](const Entry& a, const Entry& b) {
        if (a.high != b.high) return descending ? a.high > b.high : a.high < b.high;
        if (a.low != b.low) return descending ? a.low > b.low : a.low < b.low;
        if (a.left != b.left) return descending ? a.left > b.left : a.left < b.left;
        return a.item < b.item;
    };
    struct Run {
        std::size_t begin, end, depth;
    };
    std::vector<Run> runs{{0, entries.size(), 0}};
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        const auto first = entries.begin() + static_cast<std::ptrdiff_t>(run.begin);
        const auto last = entries.begin() + static_cast<std::ptrdiff_t>(run.end);
        if (!std::is_sorted(first, last, before)) std::sort(first, last, before);
        for (auto equal = first; equal != last;) {
            const auto end = std::find_if(equal + 1, last, [&](const Entry& e) { return !e.SameWindow(*equal); });
            if (equal->left == kGoesOn && end - equal > 1) {
                for (auto e = equal; e != end; ++e) Load(*e, Key(e->item), run.depth + kWindow);
                runs.push_back({static_cast<std::size_t>(equal - entries.begin()),
                                static_cast<std::size_t>(end - entries.begin()), run.depth + kWindow});
            }
            equal = end;
        }
    }
    std::vector<std::size_t> order(n);
    for (std::uint32_t i = 0; i < n; ++i) order[i] = entries[i].item;
    return order;
}

}  // namespace toolkit

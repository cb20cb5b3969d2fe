#include "toolkit/SortKeys.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "toolkit/Parallel.h"

namespace toolkit {
namespace {

constexpr std::size_t kWindow = 16;

// Fewer keys are ordered on one thread: threads would cost more than they save.
constexpr std::uint32_t kSplitFrom = 50000;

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
    unsigned char bytes[8] = {};
    if (from < window.size()) std::memcpy(bytes, window.data() + from, std::min<std::size_t>(8, window.size() - from));
    std::uint64_t word = 0;
    for (const unsigned char byte : bytes) word = (word << 8) | byte;
    return word;
}

void Load(Entry& entry, std::string_view key, std::size_t depth) {
    const std::size_t left = key.size() > depth ? key.size() - depth : 0;
    const std::string_view window = key.substr(std::min(depth, key.size()), kWindow);
    entry.high = Word(window, 0);
    entry.low = Word(window, 8);
    entry.left = left > kWindow ? kGoesOn : static_cast<std::uint32_t>(left);
}

// A sort on each key's first window with the items as the tie-break; then,
// for each run of keys still equal that go on, the same on their next
// window, and so on. Runs are in item order when they are reloaded, so
// their keys are read front to back, and a run whose next windows are equal
// too (a long shared prefix) is found sorted and costs one pass.
void SortEntries(const SortKeys& keys, Entry* first, Entry* last, bool descending) {
    const auto before = [descending](const Entry& a, const Entry& b) {
        if (a.high != b.high) return descending ? a.high > b.high : a.high < b.high;
        if (a.low != b.low) return descending ? a.low > b.low : a.low < b.low;
        if (a.left != b.left) return descending ? a.left > b.left : a.left < b.left;
        return a.item < b.item;
    };
    struct Run {
        Entry *begin, *end;
        std::size_t depth;
    };
    std::vector<Run> runs{{first, last, 0}};
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        if (!std::is_sorted(run.begin, run.end, before)) std::sort(run.begin, run.end, before);
        for (Entry* equal = run.begin; equal != run.end;) {
            Entry* const end = std::find_if(equal + 1, run.end, [&](const Entry& e) { return !e.SameWindow(*equal); });
            if (equal->left == kGoesOn && end - equal > 1) {
                for (Entry* e = equal; e != end; ++e) Load(*e, keys.Key(e->item), run.depth + kWindow);
                runs.push_back({equal, end, run.depth + kWindow});
            }
            equal = end;
        }
    }
}

// The keys are split into ranges of whole keys by splitters taken from a
// sample, each range gathered in item order and sorted on its own; the
// ranges follow each other in the order of their keys. Equal keys fall into
// the same range, so the order is the one sort's.
std::vector<std::size_t> SplitOrder(const SortKeys& keys, bool descending, unsigned threads) {
    const auto n = static_cast<std::uint32_t>(keys.Count());
    // More ranges than threads, so that a thread done with a small one takes another.
    const std::size_t wanted = std::size_t{4} * threads;
    std::vector<std::string_view> sample;
    const std::size_t sampled = std::min<std::size_t>(n, 64 * wanted);
    for (std::size_t i = 0; i < sampled; ++i) sample.push_back(keys.Key(i * n / sampled));
    std::sort(sample.begin(), sample.end());
    std::vector<std::string_view> splitters;
    for (std::size_t k = 1; k < wanted; ++k) {
        const std::string_view splitter = sample[k * sampled / wanted];
        if (splitters.empty() || splitters.back() < splitter) splitters.push_back(splitter);
    }
    const std::size_t ranges = splitters.size() + 1;

    // Each block of items counts its keys per range, then places them.
    const std::size_t blocks = std::size_t{4} * threads;
    const auto blockBegin = [&](std::size_t block) { return static_cast<std::uint32_t>(block * n / blocks); };
    std::vector<std::uint8_t> rangeOf(n);
    std::vector<std::uint32_t> counts(blocks * ranges, 0);  // [block][range]
    ForEachPart(blocks, threads, [&](std::size_t block) {
        for (std::uint32_t i = blockBegin(block); i < blockBegin(block + 1); ++i) {
            const auto range = std::upper_bound(splitters.begin(), splitters.end(), keys.Key(i)) - splitters.begin();
            rangeOf[i] = static_cast<std::uint8_t>(range);
            ++counts[block * ranges + static_cast<std::size_t>(range)];
        }
    });
    std::vector<std::uint32_t> rangeBegin(ranges + 1, 0), place(blocks * ranges);
    std::uint32_t at = 0;
    for (std::size_t range = 0; range < ranges; ++range) {
        rangeBegin[range] = at;
        for (std::size_t block = 0; block < blocks; ++block) {
            place[block * ranges + range] = at;
            at += counts[block * ranges + range];
        }
    }
    rangeBegin[ranges] = at;
    // Left uninitialised: the threads that place the entries touch their memory first.
    const std::unique_ptr<Entry[]> entries(new Entry[n]);
    ForEachPart(blocks, threads, [&](std::size_t block) {
        for (std::uint32_t i = blockBegin(block); i < blockBegin(block + 1); ++i) {
            Entry& entry = entries[place[block * ranges + rangeOf[i]]++];
            entry.item = i;
            Load(entry, keys.Key(i), 0);
        }
    });
    ForEachPart(ranges, threads, [&](std::size_t range) {
        SortEntries(keys, entries.get() + rangeBegin[range], entries.get() + rangeBegin[range + 1], descending);
    });

    std::vector<std::size_t> order;
    order.reserve(n);
    for (std::size_t r = 0; r < ranges; ++r) {
        const std::size_t range = descending ? ranges - 1 - r : r;
        for (std::uint32_t i = rangeBegin[range]; i < rangeBegin[range + 1]; ++i) order.push_back(entries[i].item);
    }
    return order;
}

}  // namespace

void SortKeys::Reserve(std::size_t items, std::size_t bytes) {
    ends_.reserve(items);
    bytes_.reserve(bytes);
}

void SortKeys::Append(const SortKeys& other) {
    const std::size_t base = bytes_.size();
    bytes_.append(other.bytes_);
    ends_.reserve(ends_.size() + other.ends_.size());
    for (const std::size_t end : other.ends_) ends_.push_back(base + end);
}

std::string_view SortKeys::Key(std::size_t item) const {
    const std::size_t begin = item == 0 ? 0 : ends_[item - 1];
    return std::string_view(bytes_).substr(begin, ends_[item] - begin);
}

std::vector<std::size_t> SortKeys::Order(bool descending, unsigned threads) const {
    if (Count() > UINT32_MAX) throw std::length_error("too many sort keys");
    const auto n = static_cast<std::uint32_t>(Count());
    // Up to 4 ranges per thread, each numbered in one byte.
    if (threads > 1 && n >= kSplitFrom) return SplitOrder(*this, descending, std::min(threads, 64u));
    std::vector<Entry> entries(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        entries[i].item = i;
        Load(entries[i], Key(i), 0);
    }
    SortEntries(*this, entries.data(), entries.data() + n, descending);
    std::vector<std::size_t> order(n);
    for (std::uint32_t i = 0; i < n; ++i) order[i] = entries[i].item;
    return order;
}

}  // namespace toolkit

#include "toolkit/SortKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using Keys = std::vector<std::string>;

// What the order must be: a stable sort of the whole keys by their bytes.
std::vector<std::size_t> StableOrder(const Keys& keys, bool descending) {
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return descending ? keys[b] < keys[a] : keys[a] < keys[b];
    });
    return order;
}

std::vector<std::size_t> OrderOf(const Keys& keys, bool descending) {
    toolkit::SortKeys sortKeys;
    for (const std::string& key : keys) sortKeys.Add(key);
    return sortKeys.Order(descending);
}

void ExpectStableOrderBothWays(const Keys& keys) {
    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        EXPECT_EQ(OrderOf(keys, descending), StableOrder(keys, descending));
    }
}

std::string Bytes(std::initializer_list<int> bytes) {
    std::string key;
    for (const int b : bytes) key.push_back(static_cast<char>(b));
    return key;
}

TEST(SortKeys, KeysAroundTheWindowsEdgesZeroBytesAndTiesOrderAsTheirBytes) {
    const std::string a15(15, 'a'), a16(16, 'a'), a32(32, 'a');
    const Keys keys = {
        a16 + "b", a16, "", a15 + "\xFF", Bytes({0}), a16 + std::string(1, '\0'), a32, a16, Bytes({0, 0}),
        "a", a15, a32 + "a", Bytes({'a', 0}), a32, "\xFF\xFF", "", "\x80", "\x7F", a16 + Bytes({0, 0}), "a",
    };
    ExpectStableOrderBothWays(keys);
}

// Many ties, long shared prefixes, zero bytes and keys that are prefixes of
// others, from a small alphabet of bytes at both ends of their range.
TEST(SortKeys, RandomKeysWithSharedPrefixesOrderAsAStableSort) {
    std::mt19937 random(7);
    const char alphabet[] = {'\0', '\1', 'a', '\x7F', '\x80', '\xFF'};
    const std::string prefixes[] = {"", std::string(15, 'p'), std::string(16, 'p'), std::string(40, 'p')};
    Keys keys;
    for (int i = 0; i < 20000; ++i) {
        std::string key = prefixes[random() % 4];
        const std::size_t length = random() % 20;
        for (std::size_t j = 0; j < length; ++j) key.push_back(alphabet[random() % sizeof alphabet]);
        keys.push_back(std::move(key));
    }
    ExpectStableOrderBothWays(keys);
}

TEST(SortKeys, KeepsEachKeyAndOrdersNothingWhenEmpty) {
    toolkit::SortKeys sortKeys;
    EXPECT_TRUE(sortKeys.Order().empty());
    sortKeys.Add("second");
    sortKeys.Buffer() += "fir";
    sortKeys.Buffer() += "st";
    sortKeys.EndKey();
    EXPECT_EQ(sortKeys.Count(), 2u);
    EXPECT_EQ(sortKeys.Key(1), "first");
    EXPECT_EQ(sortKeys.Order(), (std::vector<std::size_t>{1, 0}));
}

}  // namespace

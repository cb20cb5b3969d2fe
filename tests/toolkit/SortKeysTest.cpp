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
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return descending ? keys[b] < keys[a] : keys[a] < keys[b]; });
    return order;
}

std::vector<std::size_t> OrderOf(const Keys& keys, bool descending, unsigned threads) {
    toolkit::SortKeys sortKeys;
    for (const std::string& key : keys) sortKeys.Add(key);
    return sortKeys.Order(descending, threads);
}

// On one thread, and on several, which split many keys into ranges.
void ExpectStableOrderBothWays(const Keys& keys) {
    for (const unsigned threads : {1u, 3u, 8u}) {
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(testing::Message() << (descending ? "descending" : "ascending") << " on " << threads);
            EXPECT_EQ(OrderOf(keys, descending, threads), StableOrder(keys, descending));
        }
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
        a16 + "b",
        a16,
        "",
        a15 + "\xFF",
        Bytes({0}),
        a16 + std::string(1, '\0'),
        a32,
        a16,
        Bytes({0, 0}),
        "a",
        a15,
        a32 + "a",
        Bytes({'a', 0}),
        a32,
        "\xFF\xFF",
        "",
        "\x80",
        "\x7F",
        a16 + Bytes({0, 0}),
        "a",
    };
    ExpectStableOrderBothWays(keys);
}

// Many ties, long shared prefixes, zero bytes and keys that are prefixes of
// others, from a small alphabet of bytes at both ends of their range; enough
// of them to be split between threads.
TEST(SortKeys, RandomKeysWithSharedPrefixesOrderAsAStableSort) {
    std::mt19937 random(7);
    const char alphabet[] = {'\0', '\1', 'a', '\x7F', '\x80', '\xFF'};
    const std::string prefixes[] = {"", std::string(15, 'p'), std::string(16, 'p'), std::string(40, 'p')};
    Keys keys;
    for (int i = 0; i < 60000; ++i) {
        std::string key = prefixes[random() % 4];
        const std::size_t length = random() % 20;
        for (std::size_t j = 0; j < length; ++j) key.push_back(alphabet[random() % sizeof alphabet]);
        keys.push_back(std::move(key));
    }
    ExpectStableOrderBothWays(keys);
}

// Split by keys that a sample finds again and again: equal keys must not be
// divided between ranges, whatever their share.
TEST(SortKeys, ManyCopiesOfFewKeysOrderAsAStableSort) {
    std::mt19937 random(3);
    const Keys few = {"", "b", "a", "ab", std::string(1, '\0'), std::string(20, 'z')};
    for (const std::size_t kinds : {std::size_t{1}, std::size_t{2}, few.size()}) {
        Keys keys;
        for (int i = 0; i < 60000; ++i) keys.push_back(few[random() % kinds]);
        ExpectStableOrderBothWays(keys);
    }
}

TEST(SortKeys, AppendedKeysFollowAsItemsOfTheirOwn) {
    toolkit::SortKeys first, second;
    first.Add("b");
    second.Add("a");
    second.Add("");
    first.Append(second);
    ASSERT_EQ(first.Count(), 3u);
    EXPECT_EQ(first.Key(1), "a");
    EXPECT_EQ(first.Key(2), "");
    EXPECT_EQ(first.Order(), (std::vector<std::size_t>{2, 1, 0}));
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

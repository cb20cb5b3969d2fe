#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/KeyOrder.h"
#include "browser/KeyText.h"
#include "fakes/FakeCulture.h"

namespace {

using Keys = std::vector<std::string>;

// Counts the sort keys it is asked for.
class CountingCulture : public fakes::FakeCulture {
public:
    std::string SortKey(std::u16string_view text) const override {
        ++sortKeys;
        return FakeCulture::SortKey(text);
    }
    mutable int sortKeys = 0;
};

TEST(KeyOrder, ByTheCulturesComparisonOfTheTextsEqualTextsInTheirOrder) {
    struct Case {
        Keys keys;
        Keys ordered;
    };
    const std::vector<Case> cases = {
        {{"b", "a", "B"}, {"a", "b", "B"}},  // not by code: that gives B, a, b
        {{"B", "b", "a"}, {"a", "b", "B"}},
        {{"user:10", "user:2", "user:1"}, {"user:1", "user:10", "user:2"}},
        {{"", "x", ""}, {"x"}},              // only the empty name has no text
        {{"a", "b", "a"}, {"a", "a", "b"}},  // delivered twice, listed twice
        // Both decode to U+FFFD: equal texts stay in the order they came.
        {{"\xff", "\xfe", "\x80"}, {"\xff", "\xfe", "\x80"}},
        {{"\xfe", "\xff"}, {"\xfe", "\xff"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        EXPECT_EQ(browser::InKeyOrder(c.keys, fakes::FakeCulture()), c.ordered);
    }
}

TEST(KeyOrder, EachKeysSortKeyIsComputedOnce) {
    Keys keys;
    for (int i = 500; i > 0; --i) keys.push_back("key:" + std::to_string(i * 7919 % 1000));
    keys.push_back("");
    const CountingCulture culture;
    const Keys ordered = browser::InKeyOrder(keys, culture);
    EXPECT_EQ(culture.sortKeys, 500);
    ASSERT_EQ(ordered.size(), 500u);
    for (std::size_t i = 1; i < ordered.size(); ++i) {
        EXPECT_LE(culture.Compare(browser::KeyText(ordered[i - 1]), browser::KeyText(ordered[i])), 0) << i;
    }
}

TEST(KeyText, TheNameAsUtf8TextAndNullForNoName) {
    EXPECT_EQ(browser::KeyText(std::string("caf\xc3\xa9")), u"caf\u00e9");
    EXPECT_EQ(browser::KeyText(std::string("\xff"
                                           "A")),
              u"\ufffdA");
    EXPECT_EQ(browser::KeyText(std::string()), u"");
    EXPECT_EQ(browser::KeyText(std::nullopt), u"(null)");
    EXPECT_TRUE(browser::HasKeyText(std::string("\xff")));
    EXPECT_TRUE(browser::HasKeyText(std::nullopt));  // "(null)" has characters
    EXPECT_FALSE(browser::HasKeyText(std::string()));
}

}  // namespace

#include "browser/RedisKey.h"

#include <gtest/gtest.h>

namespace browser {
namespace {

using std::chrono::milliseconds;

TEST(RedisKey, TextFormIsKeyBarSizeWithAbsentMembersEmpty) {
    EXPECT_EQ(RedisKey("user:1", std::nullopt, u"512.00 B").ToString(), u"user:1 | 512.00 B");
    EXPECT_EQ(RedisKey(std::nullopt, std::nullopt, u"1.00 KB").ToString(), u" | 1.00 KB");
    EXPECT_EQ(RedisKey("", std::nullopt, u"").ToString(), u" | ");
}

struct NameCase {
    const char* name;
    std::optional<std::string> bytes;
    std::optional<std::u16string> key;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class KeyName : public testing::TestWithParam<NameCase> {};

TEST_P(KeyName, DecodesTheBytesAndKeepsThemAsSent) {
    const RedisKey key(GetParam().bytes, std::nullopt, u"");
    EXPECT_EQ(key.Key(), GetParam().key);
    EXPECT_EQ(key.NameBytes(), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyName,
    testing::Values(NameCase{"Ascii", "user:1", u"user:1"},
                    NameCase{"Utf8", "caf\xC3\xA9", u"caf\u00E9"},
                    NameCase{"InvalidByteThenLetter", "\xFF\x41", u"\uFFFDA"},
                    NameCase{"TruncatedSequence", "a\xE2\x82", u"a\uFFFD"},
                    NameCase{"ZeroBytesGiveEmptyText", "", u""},
                    NameCase{"EmbeddedNul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
                    NameCase{"NoNameGivesNoText", std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RedisKey, TwoNamesThatShowAlikeKeepTheirOwnBytes) {
    // Both show as U+FFFD followed by A; loading must still ask for the right one.
    const RedisKey a("\xFF\x41", std::nullopt, u""), b("\xFE\x41", std::nullopt, u"");
    EXPECT_EQ(a.Key(), b.Key());
    EXPECT_NE(a.NameBytes(), b.NameBytes());
    EXPECT_EQ(a.NameBytes(), std::string("\xFF\x41"));
}

TEST(RedisKey, ExpiryIsKeptToTheMillisecond) {
    const RedisKey::UtcMilliseconds at{milliseconds(1700000000123)};
    const RedisKey key("k", at, u"0.00 B");
    ASSERT_TRUE(key.Expiry());
    EXPECT_EQ(key.Expiry()->time_since_epoch().count(), 1700000000123);
    EXPECT_EQ(key.Size(), u"0.00 B");
    EXPECT_FALSE(RedisKey("k", std::nullopt, u"").Expiry());
}

}  // namespace
}  // namespace browser

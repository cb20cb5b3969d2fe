#include "browser/RedisKey.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <variant>

#include "browser/Form1.h"
#include "browser/KeyRow.h"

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

// clang-format off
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
// clang-format on

TEST(RedisKey, TwoNamesThatShowAlikeKeepTheirOwnBytes) {
    // Both show as U+FFFD followed by A; loading must still ask for the right one.
    const RedisKey a("\xFF\x41", std::nullopt, u""), b("\xFE\x41", std::nullopt, u"");
    EXPECT_EQ(a.Key(), b.Key());
    EXPECT_NE(a.NameBytes(), b.NameBytes());
    EXPECT_EQ(a.NameBytes(), std::string("\xFF\x41"));
}

TEST(RedisKey, KeepsTheExpiryToTheMillisecondAndTheSizeTextAsGiven) {
    const std::optional<RedisKey::UtcMilliseconds> expiries[] = {
        std::nullopt, RedisKey::UtcMilliseconds(milliseconds(0)),
        RedisKey::UtcMilliseconds(milliseconds(1700000000123)), RedisKey::UtcMilliseconds(milliseconds(INT64_MAX))};
    for (const auto& expiry : expiries) {
        const RedisKey key("k", expiry, u"1,50\u00A0KB");
        EXPECT_EQ(key.Expiry(), expiry);
        EXPECT_EQ(key.Size(), u"1,50\u00A0KB");
        EXPECT_EQ(key.NameBytes(), std::string("k"));
    }
}

// The row as "Connect" appends it: its cells made from the key each time
// the table asks, the Obj cell holding the key itself.
TEST(KeyRow, CellsAreTheKeysTextExpirySizeAndTheKeyItself) {
    const RedisKey::UtcMilliseconds at{milliseconds(1893499199123)};
    const auto key = std::make_shared<const RedisKey>(
        "\xFF"
        "A",
        at, u"88.00 B");
    const std::unique_ptr<toolkit::GridRow> row = KeyRowOf(key);
    EXPECT_EQ(std::get<std::u16string>(row->Value(Form1::Key)), u"\uFFFDA");
    EXPECT_EQ(std::get<toolkit::UtcInstant>(row->Value(Form1::Expiry)), at);
    EXPECT_EQ(std::get<std::u16string>(row->Value(Form1::Size)), u"88.00 B");
    const toolkit::CellValue obj = row->Value(Form1::Obj);
    EXPECT_EQ(std::get<toolkit::CellObject>(obj).As<RedisKey>(), key);
    EXPECT_EQ(toolkit::CellText(obj), u"\uFFFDA | 88.00 B");

    // No name: no text, which is not the text "(null)"; no expiry: nothing.
    const std::unique_ptr<toolkit::GridRow> nameless =
        KeyRowOf(std::make_shared<const RedisKey>(std::nullopt, std::nullopt, u""));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(nameless->Value(Form1::Key)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(nameless->Value(Form1::Expiry)));
    EXPECT_EQ(std::get<std::u16string>(nameless->Value(Form1::Size)), u"");
}

}  // namespace
}  // namespace browser

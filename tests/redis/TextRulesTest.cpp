#include <gtest/gtest.h>

#include "redis/IntegerText.h"
#include "redis/IpAddress.h"
#include "redis/LetterCase.h"
#include "redis/RedisCommands.h"

namespace redis {
namespace {

struct IntegerCase {
    std::string text;
    std::optional<int> value;
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class IntegerRule : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerRule, ReadsSignedDecimal32BitIntegers) { EXPECT_EQ(ReadInteger(GetParam().text), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerRule,
    testing::Values(IntegerCase{"0", 0}, IntegerCase{"6379", 6379}, IntegerCase{" +12 ", 12}, IntegerCase{"-0", 0},
                    IntegerCase{"\xC2\xA0-5\t", -5}, IntegerCase{"2147483647", 2147483647},
                    IntegerCase{"-2147483648", -2147483647 - 1}, IntegerCase{"2147483648", std::nullopt},
                    IntegerCase{"-2147483649", std::nullopt}, IntegerCase{"99999999999999999999", std::nullopt},
                    IntegerCase{"", std::nullopt}, IntegerCase{"+", std::nullopt}, IntegerCase{"- 1", std::nullopt},
                    IntegerCase{"1,000", std::nullopt}, IntegerCase{"0x10", std::nullopt},
                    IntegerCase{"1e3", std::nullopt}, IntegerCase{"\xD9\xA3", std::nullopt},
                    IntegerCase{"++1", std::nullopt}));

struct AddressCase {
    std::string text;
    bool reads;
    bool v6;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class IpAddressText : public testing::TestWithParam<AddressCase> {};

TEST_P(IpAddressText, ReadsOnlyWholeAddresses) {
    const auto address = ReadIpAddress(GetParam().text);
    ASSERT_EQ(address.has_value(), GetParam().reads) << GetParam().text;
    if (address) {
        EXPECT_EQ(address->v6, GetParam().v6) << GetParam().text;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, IpAddressText,
    testing::Values(AddressCase{"0.0.0.0", true, false}, AddressCase{"255.255.255.255", true, false},
                    AddressCase{"256.0.0.1", false, false}, AddressCase{"1.2.3", false, false},
                    AddressCase{"1.2.3.4.5", false, false}, AddressCase{"01.2.3.4", false, false},
                    AddressCase{"1.2.3.4 ", false, false}, AddressCase{"1..3.4", false, false},
                    AddressCase{"::", true, true}, AddressCase{"::1", true, true}, AddressCase{"1::", true, true},
                    AddressCase{"1:2:3:4:5:6:7:8", true, true}, AddressCase{"1:2:3:4:5:6:7", false, true},
                    AddressCase{"1:2:3:4:5:6:7:8:9", false, true}, AddressCase{"1::2::3", false, true},
                    AddressCase{":::", false, true}, AddressCase{"1:::2", false, true}, AddressCase{":1::", false, true},
                    AddressCase{"1:2:3:4:5:6:7::", true, true}, AddressCase{"1:2:3:4:5:6:7:8::", false, true},
                    AddressCase{"12345::", false, true}, AddressCase{"g::", false, true},
                    AddressCase{"::ffff:1.2.3.4", true, true}, AddressCase{"1:2:3:4:5:6:1.2.3.4", true, true},
                    AddressCase{"1.2.3.4::", false, true}, AddressCase{"::1.2.3", false, true},
                    AddressCase{"fe80::1%eth0", true, true}, AddressCase{"fe80::1%", false, true},
                    AddressCase{"1.2.3.4%eth0", false, false}, AddressCase{"[::1]", false, true},
                    AddressCase{"", false, false}, AddressCase{"localhost", false, false}));
// clang-format on

TEST(IpAddressText, EqualAddressesHaveEqualBytes) {
    EXPECT_EQ(ReadIpAddress("::ffff:1.2.3.4"), ReadIpAddress("0:0:0:0:0:ffff:102:304"));
    EXPECT_EQ(ReadIpAddress("1::8"), ReadIpAddress("1:0:0:0:0:0:0:8"));
    EXPECT_NE(ReadIpAddress("1::8"), ReadIpAddress("1::8:0"));
    EXPECT_EQ(ReadIpAddress("10.0.0.1")->bytes[0], 10);
    EXPECT_EQ(ReadIpAddress("10.0.0.1")->bytes[3], 1);
}

TEST(LetterCase, AsciiRulesForKeywordsAndCommands) {
    EXPECT_TRUE(EqualIgnoringAsciiCase("syncTimeout", "SYNCTIMEOUT"));
    EXPECT_FALSE(EqualIgnoringAsciiCase("ssl", "ssl "));
    EXPECT_FALSE(EqualIgnoringAsciiCase("[", "{"));  // 0x5B and 0x7B differ only in the case bit
    EXPECT_EQ(AsciiUpperCase("pExpireTime_\xC3\xA9"), "PEXPIRETIME_\xC3\xA9");
    EXPECT_TRUE(IsKnownCommand("pexpiretime"));
    EXPECT_TRUE(IsKnownCommand("BITFIELD_RO"));
    EXPECT_TRUE(IsKnownCommand("restore-asking"));
    EXPECT_FALSE(IsKnownCommand("NOSUCHCOMMAND"));
    EXPECT_FALSE(IsKnownCommand(""));
    EXPECT_FALSE(IsKnownCommand("GET "));
}

TEST(LetterCase, UnicodeRulesForHostNames) {
    EXPECT_EQ(SimpleUpperCase(U'a'), U'A');
    EXPECT_EQ(SimpleUpperCase(U'\u00FF'), U'\u0178');
    EXPECT_EQ(SimpleUpperCase(U'\u00DF'), U'\u00DF');  // no single-character uppercase
    EXPECT_EQ(SimpleUpperCase(U'\u017F'), U'\u017F');  // never into ASCII
    EXPECT_EQ(SimpleUpperCase(U'\U0001E922'), U'\U0001E900');
    EXPECT_TRUE(
        EqualIgnoringCase("Stra\xC3\x9F"
                          "e",
                          "STRA\xC3\x9F"
                          "E"));
    EXPECT_FALSE(EqualIgnoringCase("strasse",
                                   "stra\xC3\x9F"
                                   "e"));
    EXPECT_FALSE(EqualIgnoringCase("a", "ab"));
}

}  // namespace
}  // namespace redis

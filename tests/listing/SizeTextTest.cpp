#include "browser/SizeText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "redis/Reply.h"

namespace {

const platform::NumberConventions english{};
const platform::NumberConventions german{u",", u".", u"-", u"+"};

TEST(SizeText, BytesKilobytesAndMegabytesByPowersOf1024) {
    struct Case {
        std::int64_t bytes;
        const char16_t* text;
    };
    const Case cases[] = {
        {0, u"0.00 B"},
        {512, u"512.00 B"},
        {1023, u"1023.00 B"},
        {1024, u"1.00 KB"},
        {1536, u"1.50 KB"},
        {1152, u"1.13 KB"},        // 1.125: halfway, away from zero
        {1029, u"1.00 KB"},        // 1.0048828125: below halfway
        {1048571, u"1024.00 KB"},  // 1023.9951171875: the carry runs through every digit
        {1048576, u"1024.00 KB"},  // exactly 1024 KB is not more than 1024
        {1048577, u"1.00 MB"},
        {1179648, u"1.13 MB"},    // 1.125 MB
        {10480517, u"9.99 MB"},   // 9.99499...
        {10480518, u"10.00 MB"},  // 9.995000...: up, into a new digit
        {2147483647, u"2048.00 MB"},
        {2147483648, u"2048.00 MB"},  // 2 GiB: beyond 32 bits
        {5368709120, u"5120.00 MB"},  // 5 GiB
        {std::numeric_limits<std::int64_t>::max(), u"8796093022208.00 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(browser::ByteSizeText(c.bytes, english), c.text);
    }
}

TEST(SizeText, TheCulturesDecimalSeparatorAndNoGroupSeparator) {
    EXPECT_EQ(browser::ByteSizeText(1536, german), u"1,50 KB");
    EXPECT_EQ(browser::ByteSizeText(1023, german), u"1023,00 B");
    EXPECT_EQ(browser::ByteSizeText(5368709120, german), u"5120,00 MB");
    const platform::NumberConventions wide{u"\u066B", u"\u066C", u"-", u"+"};  // Arabic separators
    EXPECT_EQ(browser::ByteSizeText(1179648, wide), u"1\u066B13 MB");
}

TEST(SizeText, TwoDecimalsRoundsExactHalvesAwayFromZeroAndNothingElse) {
    struct Case {
        double value;
        const char16_t* text;
    };
    const Case cases[] = {
        {0.0, u"0.00"},
        {0.125, u"0.13"},  // exact halves: to nearest even would give 0.12
        {0.375, u"0.38"},
        {0.025, u"0.03"},  // a little above 0.025 as a double
        {2.675, u"2.67"},  // a little below 2.675 as a double
        {1.005, u"1.00"},  // likewise below
        {0.995, u"0.99"},
        {9.999, u"10.00"},
        {99.995, u"100.00"},  // a little above: a new integer digit
        {123456789.125, u"123456789.13"},
        {-1.125, u"-1.13"},
        {-0.001, u"0.00"},  // rounds to zero: no sign
        {1e21, u"1000000000000000000000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(browser::TwoDecimals(c.value, english), c.text);
    }
}

TEST(SizeText, RepliesOtherThanIntegersAreTheirTextUnchanged) {
    struct Case {
        redis::Reply reply;
        std::u16string text;
    };
    const std::vector<Case> cases = {
        {redis::Reply::Nil(), u""},
        {redis::Reply::Integer(1536), u"1.50 KB"},
        {redis::Reply::BulkString("1536"), u"1536"},
        {redis::Reply::SimpleString("OK"), u"OK"},
        {redis::Reply::Double("1536.5"), u"1536.5"},
        {redis::Reply::BigNumber("123456789012345678901234567890"), u"123456789012345678901234567890"},
        {redis::Reply::BulkString("\xc3\xa9t\xff"), u"\u00e9t\ufffd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.Describe());
        EXPECT_EQ(browser::SizeText(c.reply, english), c.text);
    }
}

}  // namespace
